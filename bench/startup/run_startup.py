#!/usr/bin/env python3
"""Start-up benchmark: a program on host/ (startup_host) against a bare WebKitGTK program
(startup_bare) showing the same page. For each start: the time from exec to the page's
load-finished, and the proportional set size (PSS) of the program and all its processes
(the web and network processes) a moment after. Runs alternate between the two programs,
after one warm-up start of each, in one X session (the caller's display or an Xvfb).

    bench/startup/run_startup.py [--rounds N] [--settle SECONDS] BUILD_DIR
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness  # noqa: E402


def descendants(pid):
    children = {}
    for child, (parent, _, _) in harness.process_table().items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_start(session, path, settle):
    started = time.monotonic()
    program = session.start([path], name=os.path.basename(path))
    deadline = started + 30
    while not any(line.startswith("loaded ") for line in program.lines):
        if time.monotonic() > deadline or not program.running():
            raise RuntimeError("%s did not load its page:\n%s" % (path, program.describe()))
        time.sleep(0.002)
    elapsed = time.monotonic() - started
    time.sleep(settle)
    pids = descendants(program.pid)
    memory = sum(pss_kib(p) for p in pids)
    program.stop()
    session.programs.remove(program)
    return elapsed, memory, len(pids)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--settle", type=float, default=2.0, help="seconds between load-finished and reading PSS")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    programs = {name: os.path.join(build_dir, "bench", "startup", name) for name in ("startup_bare", "startup_host")}
    results = {name: [] for name in programs}
    with harness.Session("startup") as session:
        for name, path in programs.items():
            one_start(session, path, 0.2)  # warm-up: data directories and caches exist afterwards
        for _ in range(args.rounds):
            for name, path in programs.items():
                results[name].append(one_start(session, path, args.settle))

    def summary(name):
        times = [r[0] * 1000 for r in results[name]]
        memory = [r[1] / 1024 for r in results[name]]
        processes = sorted({r[2] for r in results[name]})
        return statistics.median(times), min(times), max(times), statistics.median(memory), processes

    bare, host = summary("startup_bare"), summary("startup_host")
    print("| program | start to load-finished, median (min–max) | PSS, median | processes |")
    print("|---|---|---|---|")
    for name, s in (("bare WebKitGTK", bare), ("host/ + GTK backend", host)):
        print("| %s | %.0f ms (%.0f–%.0f) | %.1f MiB | %s |" % (name, s[0], s[1], s[2], s[3], "/".join(map(str, s[4]))))
    time_ratio, memory_ratio = host[0] / bare[0], host[3] / bare[3]
    print("time ratio %.3f (goal <= 1.15), memory ratio %.3f (goal <= 1.10), %d rounds" %
          (time_ratio, memory_ratio, args.rounds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
