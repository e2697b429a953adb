#!/usr/bin/env python3
"""Fault injection: puts each fault of faults.py, alone, into a scratch copy of the tree,
builds it, runs the tests the fault names and says whether they noticed. A fault that no
test notices is a behaviour no test guards.

The working tree is only read. The scratch copy (build/mutants/tree unless --scratch says
otherwise) is brought up to date with the files git knows (tracked, or untracked and not
ignored) at the start of every run, and each fault is taken out of it again right after its
tests, also when the run fails or is interrupted. The copy keeps its own build
(build/mutants/tree/build/default), so later runs rebuild only what a fault touched.

    tests/mutants/run.py                   # every fault
    tests/mutants/run.py --only banner     # the faults whose name holds "banner"
    tests/mutants/run.py --list

Each fault's ctest output is kept in build/mutants/logs/<name>.log. The exit status is 0
when every fault that can be told apart from the right code was caught."""

import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from faults import FAULTS  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))


def tracked_files():
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=REPO,
                         check=True, capture_output=True).stdout
    return sorted({p for p in out.decode().split("\0") if p and os.path.isfile(os.path.join(REPO, p))})


def sync(tree):
    """Makes the copy's sources those of the working tree; files whose content is the same
    keep their times, so the copy's build stays valid for them."""
    files = tracked_files()
    wanted = set(files)
    for path in files:
        source, target = os.path.join(REPO, path), os.path.join(tree, path)
        if os.path.exists(target) and filecmp.cmp(source, target, shallow=False):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)
    for folder, dirs, names in os.walk(tree):
        rel = os.path.relpath(folder, tree)
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        for name in names:
            path = os.path.normpath(os.path.join(rel, name))
            if path not in wanted:
                os.remove(os.path.join(folder, name))


def build_env(tree):
    env = dict(os.environ)
    if shutil.which("ccache"):
        # Paths below the base are hashed relative to the build directory, so the copy's
        # objects are those of the working tree's own build where the sources are the same.
        env.setdefault("CMAKE_CXX_COMPILER_LAUNCHER", "ccache")
        env.setdefault("CMAKE_C_COMPILER_LAUNCHER", "ccache")
        env.setdefault("CCACHE_BASEDIR", os.path.commonpath([REPO, os.path.abspath(tree)]))
        env.setdefault("CCACHE_NOHASHDIR", "1")
    return env


def build(tree, jobs, log):
    env = build_env(tree)
    if not os.path.exists(os.path.join(tree, "build", "default", "build.ninja")):
        subprocess.run(["cmake", "--preset", "default"], cwd=tree, env=env, check=True, stdout=log, stderr=log)
    return subprocess.run(["cmake", "--build", "--preset", "default", "-j", str(jobs)], cwd=tree, env=env,
                          stdout=log, stderr=log).returncode == 0


def in_session(argv):
    if os.environ.get("DISPLAY") and os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        return argv
    return ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", *argv]


def run_tests(tree, selection, jobs, log):
    """ctest with the selection's arguments: (passed, the names of the failed tests)."""
    argv = in_session(["ctest", "--test-dir", os.path.join(tree, "build", "default"), "-j", str(jobs),
                       "--output-on-failure", "--no-tests=error", *selection])
    log.write("$ %s\n" % " ".join(argv))
    log.flush()
    done = subprocess.run(argv, cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log.write(done.stdout)
    log.flush()
    failed = re.findall(r"^\s*\d+ - (\S+) \(", done.stdout.split("The following tests FAILED:")[-1], re.M) \
        if "The following tests FAILED:" in done.stdout else []
    return done.returncode == 0, failed


class Applied:
    """A fault in the copy for the time of a with block; the file's text is put back however
    the block ends (an error, Ctrl-C)."""

    def __init__(self, tree, fault):
        self.path = os.path.join(tree, fault.file)
        self.fault = fault

    def __enter__(self):
        with open(self.path, encoding="utf-8") as f:
            self.original = f.read()
        text = self.original
        for old, new in self.fault.edits:
            if text.count(old) != 1:
                raise LookupError("%s: the text to change occurs %d times in %s" %
                                  (self.fault.name, text.count(old), self.fault.file))
            text = text.replace(old, new, 1)
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(text)
        return self

    def __exit__(self, *exc):
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(self.original)
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", action="append", default=[], help="faults whose name holds this text")
    parser.add_argument("--list", action="store_true", help="list the faults and stop")
    parser.add_argument("--scratch", default=os.path.join(REPO, "build", "mutants"),
                        help="where the copy and the logs go (default: build/mutants)")
    parser.add_argument("--jobs", type=int, default=4, help="build jobs (default 4)")
    parser.add_argument("--test-jobs", type=int, default=3, help="ctest jobs (default 3)")
    args = parser.parse_args()

    faults = [f for f in FAULTS if not args.only or any(o in f.name for o in args.only)]
    if args.list or not faults:
        for f in faults:
            print("%-40s %s — %s" % (f.name, f.file, f.behaviour))
        return 0 if faults else 2

    tree = os.path.join(args.scratch, "tree")
    logs = os.path.join(args.scratch, "logs")
    os.makedirs(logs, exist_ok=True)
    print("copying the tree into %s" % tree, flush=True)
    sync(tree)

    # Without a fault, every selected test must pass: otherwise a "catch" means nothing.
    selections = []
    for f in faults:
        for s in f.tests:
            if s not in selections:
                selections.append(s)
    with open(os.path.join(logs, "baseline.log"), "w") as log:
        print("building and testing the tree without a fault", flush=True)
        if not build(tree, args.jobs, log):
            print("the tree does not build: see %s" % log.name)
            return 2
        for s in selections:
            passed, failed = run_tests(tree, s, args.test_jobs, log)
            if not passed:
                print("the tests fail without a fault (%s): %s; see %s" % (" ".join(s), failed, log.name))
                return 2

    results = []
    for f in faults:
        started = time.monotonic()
        with open(os.path.join(logs, f.name + ".log"), "w") as log:
            try:
                with Applied(tree, f):
                    if not build(tree, args.jobs, log):
                        outcome, killers = "does not build", []
                    else:
                        killers = []
                        for s in f.tests:
                            passed, failed = run_tests(tree, s, args.test_jobs, log)
                            if not passed:
                                killers += failed or [" ".join(s)]
                        outcome = "caught" if killers else "missed"
            except LookupError as e:
                outcome, killers = "stale", [str(e)]
        results.append((f, outcome, killers))
        note = " (equivalent: %s)" % f.equivalent if f.equivalent and outcome == "missed" else ""
        print("%-8s %-40s %4.0fs %s%s" % (outcome, f.name, time.monotonic() - started,
                                          ", ".join(killers[:4]) + (" …" if len(killers) > 4 else ""), note),
              flush=True)

    # The copy's build is left built from the faultless tree for the next run.
    with open(os.path.join(logs, "rebuild.log"), "w") as log:
        build(tree, args.jobs, log)

    counted = [r for r in results if r[1] in ("caught", "missed")]
    caught = [r for r in counted if r[1] == "caught"]
    missed = [r for r in counted if r[1] == "missed" and not r[0].equivalent]
    print("\ncaught %d of %d faults" % (len(caught), len(counted)), end="")
    equivalent = [r for r in counted if r[1] == "missed" and r[0].equivalent]
    if equivalent:
        print("; %d missed as equivalent to the right code" % len(equivalent), end="")
    others = [r for r in results if r[1] not in ("caught", "missed")]
    if others:
        print("; %d not run (%s)" % (len(others), ", ".join("%s: %s" % (r[0].name, r[1]) for r in others)), end="")
    print()
    for f, _, _ in missed:
        print("  missed: %s — %s" % (f.name, f.behaviour))
    return 0 if not missed and not others else 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("\ninterrupted; the working tree was not touched and the copy holds no fault")
        sys.exit(130)
