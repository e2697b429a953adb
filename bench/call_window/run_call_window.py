#!/usr/bin/env python3
"""Call window benchmark. Starts the program (`talvo`), has its principal page report a
signed-in session so that alt+space is registered, and starts `call_window_bare` (a bare
GTK + WebKitGTK window showing the same front page, shown by ctrl+alt+space); then
`call_window_watch` times, in alternating rounds, each key press to the window mapped and
to its page painted. Memory: the proportional set size (PSS) of every process of the
program, with the web process of the hidden call window picked out, before the first show
and after the rounds.

    bench/call_window/run_call_window.py [--rounds N] BUILD_DIR
"""

import argparse
import json
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "startup"))
import harness  # noqa: E402
import page_inspector  # noqa: E402
from run_startup import descendants, pss_kib  # noqa: E402
from tray_call_test import FRONT, in_principal_page, report_signed_in  # noqa: E402


def in_call_page(port, expression):
    # The page drops its fragment once shown; it keeps the mark its first script put on it.
    for url, path in page_inspector.targets(port):
        if url.startswith(FRONT) and page_inspector.evaluate_at(
                port, path, "document.documentElement.hasAttribute('data-call')"):
            return page_inspector.evaluate_at(port, path, expression)
    return None


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(pid):
    """{pid: (name, PSS KiB)} of the program and the processes it started."""
    out = {}
    for p in descendants(pid):
        try:
            with open("/proc/%d/comm" % p) as f:
                name = f.read().strip()
        except OSError:
            continue
        out[p] = (name, pss_kib(p))
    return out


def call_web_process(s, port, pid):
    """The web process of the call window's page: the one that grows when that page, and
    no other, takes 64 MiB."""
    before = {p: rss_kib(p) for p in descendants(pid)}
    s.wait_until(lambda: in_call_page(port, "window.benchBlock = new Uint8Array(64 << 20).fill(7); true"),
                 timeout=30, what="the call page taking memory")
    grown = s.wait_until(lambda: [p for p in before if rss_kib(p) - before[p] > 48 * 1024], timeout=30,
                         what="a process grown by the call page")
    in_call_page(port, "window.benchBlock = null; true")
    return grown[0]


def summary(rows, key):
    values = [r[key] for r in rows]
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--only", choices=("talvo", "bare"))
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    talvo_path = os.path.join(build, "src", "main", "talvo")
    bare_path = os.path.join(build, "bench", "call_window", "call_window_bare")
    watch_path = os.path.join(build, "bench", "call_window", "call_window_watch")
    www = os.path.join(build, "www")

    with harness.Session("call-window") as s:
        port = page_inspector.free_port()
        talvo = s.start([talvo_path], env=page_inspector.env(port), name="talvo")
        main_wid = s.wait_window(title="Talvo \u2014 talvo.app", timeout=60)
        report_signed_in(s, port, main_wid)
        bare = s.start([bare_path, www], name="call_window_bare")
        s.wait_until(lambda: "loaded" in bare.lines, timeout=60, what="the bare page loaded")
        s.wait_until(lambda: in_call_page(port, "document.readyState === 'complete'"), timeout=60,
                     what="the call page loaded")
        hidden = memory(talvo.pid)

        targets = [t for t in ("talvo=alt+space", "bare=ctrl+alt+space") if not args.only or t.startswith(args.only)]
        out = s.run([watch_path, str(args.rounds)] + targets,
                    timeout=60 + args.rounds * 30)
        rows = [json.loads(line) for line in out.splitlines() if line.strip()]
        for row in rows:
            print(json.dumps(row), flush=True)
        after = memory(talvo.pid)
        call_pid = call_web_process(s, port, talvo.pid)

    shows = [r for r in rows if "round" in r]
    failed = [r for r in shows if r["paint_ms"] < 0 or r["map_ms"] < 0]
    if failed:
        print("shows that never painted: %s" % failed)
    by = {name: [r for r in shows if r["name"] == name and r not in failed] for name in ("talvo", "bare")}
    print("| program | key to mapped, median (min–max) | key to painted, median (min–max) |")
    print("|---|---|---|")
    for name in ("bare", "talvo"):
        m, p = summary(by[name], "map_ms"), summary(by[name], "paint_ms")
        print("| %s | %.1f ms (%.1f–%.1f) | %.1f ms (%.1f–%.1f) |" % (name, *m, *p))
    rounds = sorted({r["round"] for r in by["talvo"]} & {r["round"] for r in by["bare"]})
    paint = {name: {r["round"]: r["paint_ms"] for r in by[name]} for name in by}
    ratios = [paint["talvo"][r] / paint["bare"][r] for r in rounds]
    print("painted: ratio of medians %.3f, median of paired ratios %.3f (goal <= 1.2), %d rounds" %
          (summary(by["talvo"], "paint_ms")[0] / summary(by["bare"], "paint_ms")[0], statistics.median(ratios),
           len(rounds)))

    for label, snapshot in (("hidden, before its first show", hidden), ("hidden again, after the rounds", after)):
        total = sum(v[1] for v in snapshot.values())
        call = snapshot.get(call_pid, ("?", 0))[1]
        parts = ", ".join("%s %d: %.1f MiB" % (n, p, k / 1024) for p, (n, k) in sorted(snapshot.items()))
        print("PSS %s: call window's web process %.1f MiB of %.1f MiB in all (%s)" %
              (label, call / 1024, total / 1024, parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
