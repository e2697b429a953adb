#!/usr/bin/env python3
"""First-paint benchmark: from exec to the first painted frame of the window, read from the X
server (first_paint_watch: the window's content below its title or menu bar no longer one flat
colour), for
  - talvo: the program, first start with private XDG directories (its real sign-in pane;
    https goes to a proxy that is not there, as in the e2e sessions, so nothing waits on the
    network);
  - bare: a bare GTK 3 + WebKitGTK window on a one-word page, with the engine's defaults;
  - chromium: Chromium in app mode on the same page, with a private profile;
and, on request, the same program from other builds (--other) and the bare window with
the engine's DMA-BUF renderer turned off (--bare-shm). Every start gets fresh private
directories, so each is a first start. Rounds run every contender once, in an order that
rotates from round to round, all in one X session (the caller's display, else an Xvfb).

With --pane, the bare window and Chromium show the program's own front instead (the build's
www/, served over http on a loopback port, where it shows its sign-in pane as in the program),
and each start is also timed until its window has stayed the same for --settle seconds: exec →
the sign-in pane as it stays, not only the entry page's first frame.

    bench/first_paint/run_first_paint.py [--rounds N] [--other NAME=BUILD_DIR]... [--bare-shm]
        [--variant NAME=VARIABLE=VALUE]... [--pane [--settle SECONDS]] [--chromium PATH] [--save DIR]
        BUILD_DIR
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import harness  # noqa: E402

PAGE = "file://" + os.path.join(tempfile.gettempdir(), "first-paint-page", "index.html")


def contenders(args, page):
    build = os.path.abspath(args.build_dir)
    tools = os.path.join(build, "bench", "first_paint")
    found = {"talvo": ([os.path.join(build, "src", "main", "talvo")], {}),
             "bare": ([os.path.join(tools, "first_paint_bare"), page], {})}
    for other in args.other:
        name, _, directory = other.partition("=")
        found[name] = ([os.path.join(os.path.abspath(directory), "src", "main", "talvo")], {})
    for variant in args.variant:
        name, _, setting = variant.partition("=")
        variable, _, value = setting.partition("=")
        found[name] = ([os.path.join(os.path.abspath(args.build_dir), "src", "main", "talvo")], {variable: value})
    if args.bare_shm:
        found["bare-shm"] = ([os.path.join(tools, "first_paint_bare"), page], {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"})
    chromium = shutil.which(args.chromium)
    if chromium:
        # Chromium refuses to run as root with its sandbox; it runs as an ordinary user instead
        # (the display must then let that user in: xvfb-run -s -ac), so it keeps its sandbox.
        prefix = []
        if os.geteuid() == 0:
            prefix = ["setpriv", "--reuid=%d" % CHROMIUM_UID, "--regid=%d" % CHROMIUM_UID, "--clear-groups"]
        found["chromium"] = (prefix + [chromium, "--app=" + page, "--window-size=1280,800", "--no-first-run",
                                       "--no-default-browser-check", "--password-store=basic"], {})
    else:
        print("no %s: Chromium left out" % args.chromium, file=sys.stderr)
    return found


CHROMIUM_UID = 65534  # nobody


def publish_page():
    """The one-word page in a place every contender can read, Chromium's user too."""
    folder = os.path.dirname(PAGE[len("file://"):])
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)
    shutil.copy(os.path.join(HERE, "page", "index.html"), folder)
    os.chmod(os.path.join(folder, "index.html"), 0o644)


def serve_front(build_dir):
    """The build's web front over http on a loopback port, from a copy every contender can read
    (Chromium's user too); returns its address. Outside the shell the front asks its own origin
    for the session, which answers 404 at once: the sign-in pane, as in the program."""
    folder = os.path.join(tempfile.gettempdir(), "first-paint-front")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(os.path.abspath(build_dir), "www"), folder)
    for root, dirs, files in os.walk(folder):
        os.chmod(root, 0o755)
        for name in files:
            os.chmod(os.path.join(root, name), 0o644)
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/index.html" % server.server_address[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def one_start(session, watch, name, argv, env, save_dir, settle):
    scratch = tempfile.mkdtemp(prefix="first-paint-")
    os.chmod(scratch, 0o755)
    try:
        dirs = {}
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            dirs[var] = os.path.join(scratch, sub)
            os.makedirs(dirs[var], mode=0o700)
            if name == "chromium" and os.geteuid() == 0:
                os.chown(dirs[var], CHROMIUM_UID, CHROMIUM_UID)
        full_env = dict(session.env)
        full_env.update(dirs)
        full_env.update(env)
        if name == "chromium":
            argv = argv + ["--user-data-dir=" + os.path.join(dirs["HOME"], "profile")]
        command = [watch]
        if settle:
            command += ["--settle", str(settle)]
        if save_dir:
            command += ["--save", os.path.join(save_dir, name + ".ppm")]
        done = subprocess.run(command + ["--"] + argv, env=full_env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError("%s: %s" % (name, done.stderr.strip()))
        return json.loads(done.stdout.strip().splitlines()[-1])
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--other", action="append", default=[], metavar="NAME=BUILD_DIR",
                        help="another build whose talvo runs too, under that name (repeatable)")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=VARIABLE=VALUE",
                        help="this build's talvo again, under that name, with one more environment variable (repeatable)")
    parser.add_argument("--bare-shm", action="store_true", help="also the bare window without the DMA-BUF renderer")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--pane", action="store_true",
                        help="the bare window and Chromium show the program's own front (served over http) "
                             "instead of the one-word page, and each start is also timed until its window settles")
    parser.add_argument("--settle", type=float, default=2.0, metavar="SECONDS",
                        help="with --pane: how long the window must stay the same to count as settled")
    parser.add_argument("--save", help="a directory for the first painted frame of each contender (PPM)")
    args = parser.parse_args()
    watch = os.path.join(os.path.abspath(args.build_dir), "bench", "first_paint", "first_paint_watch")
    if args.pane:
        page = serve_front(args.build_dir)
        settle = args.settle
    else:
        publish_page()
        page, settle = PAGE, None
    programs = contenders(args, page)
    names = list(programs)
    results = {name: [] for name in names}
    if args.save:
        os.makedirs(args.save, exist_ok=True)
    with harness.Session("first-paint") as session:
        for name in names:  # warm-up: the page cache holds every program's files afterwards
            one_start(session, watch, name, *programs[name], None, settle)
        for round_index in range(args.rounds):
            order = names[round_index % len(names):] + names[:round_index % len(names)]
            for name in order:
                results[name].append(one_start(session, watch, name, *programs[name],
                                               args.save if round_index == 0 else None, settle))
            print("round %d: %s" % (round_index + 1, ", ".join(
                "%s %.0f%s" % (n, results[n][-1]["first_paint_ms"],
                               " / %.0f" % results[n][-1]["settled_ms"] if settle else "") for n in names)),
                  file=sys.stderr)

    def median(name, key):
        return statistics.median(r[key] for r in results[name])

    print("| contender | exec → window mapped, median | exec → first paint, median (min–max) |")
    print("|---|---|---|")
    for name in names:
        paints = [r["first_paint_ms"] for r in results[name]]
        print("| %s | %.0f ms | %.0f ms (%.0f–%.0f) |" % (name, median(name, "mapped_ms"), statistics.median(paints),
                                                          min(paints), max(paints)))
    if settle:
        print()
        print("| contender | exec → settled (the page as it stays), median (min–max) |")
        print("|---|---|")
        for name in names:
            times = [r["settled_ms"] for r in results[name]]
            print("| %s | %.0f ms (%.0f–%.0f) |" % (name, statistics.median(times), min(times), max(times)))
    for key, what in (("first_paint_ms", "first paint"), ("settled_ms", "settled")):
        if key == "settled_ms" and not settle:
            continue
        for other in names:
            if other == "talvo":
                continue
            ratios = [a[key] / b[key] for a, b in zip(results["talvo"], results[other])]
            print("talvo / %s %s: median of paired ratios %.3f (min %.3f, max %.3f), %d rounds" %
                  (other, what, statistics.median(ratios), min(ratios), max(ratios), args.rounds))
    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
