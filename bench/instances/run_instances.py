#!/usr/bin/env python3
"""Memory of instance windows. For each count N (1, 5 and 20 unless told), starts the program
(`talvo`) with private XDG directories and an instance list of N instances (the principal,
instance 0, and N - 1 further ones), opens the further instances' windows one by one with
navigation links from second starts (`talvo://tasks?cloud=...`, as the system would hand
them), waits until every window's page has reported its instance (its title names it), then
`--settle` seconds, and reads the proportional set size (PSS) of the whole process tree: the
program, its web and network processes. The call window is there as setup makes it.

    bench/instances/run_instances.py [--counts 1,5,20] [--settle SECONDS] [--rounds N] BUILD_DIR

Prints, per count, the median tree PSS and its processes, and the PSS each further window
adds ((PSS(N) - PSS(1)) / (N - 1)), with each process kind's share.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "startup"))
import harness  # noqa: E402
from run_startup import descendants, pss_kib  # noqa: E402

IDENTIFIER = "com.kelmora.talvo.desktop"


def host_of(index):
    return "i%d.example" % index


def tree(pid):
    """{command name: (processes, PSS KiB)} of the program and everything it started."""
    kinds = {}
    for p in descendants(pid):  # the program itself first
        try:
            with open("/proc/%d/comm" % p) as f:
                name = f.read().strip()
        except OSError:
            continue
        count, kib = kinds.get(name, (0, 0))
        kinds[name] = (count + 1, kib + pss_kib(p))
    return kinds


def one_count(build, count, settle):
    talvo = os.path.join(build, "src", "main", "talvo")
    with harness.Session("instances-%d" % count) as s:
        state = os.path.join(s.config_home, IDENTIFIER)
        os.makedirs(state, exist_ok=True)
        with open(os.path.join(state, "clouds"), "w") as f:
            f.write("".join("%d\t%s\n" % (i, host_of(i)) for i in range(count)))
        program = s.start([talvo], name="talvo")
        s.wait_window(title="Talvo \u2014 " + host_of(0), timeout=60)
        for i in range(1, count):
            s.run([talvo, "talvo://tasks?cloud=" + host_of(i)], timeout=60)
            s.wait_window(title="Talvo \u2014 " + host_of(i), timeout=60)
        time.sleep(settle)  # what the pages do once shown, as in the start-up bench
        return tree(program.pid)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--counts", default="1,5,20")
    parser.add_argument("--settle", type=float, default=4.0)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    counts = [int(c) for c in args.counts.split(",")]
    results = {c: [] for c in counts}
    for round_index in range(args.rounds):
        for count in counts:
            kinds = one_count(build, count, args.settle)
            results[count].append(kinds)
            total = sum(kib for _, kib in kinds.values()) / 1024
            print("round %d, %d windows: %.1f MiB in %d processes" %
                  (round_index + 1, count, total, sum(n for n, _ in kinds.values())), file=sys.stderr)

    def total(kinds):
        return sum(kib for _, kib in kinds.values()) / 1024

    print("| instance windows | whole tree PSS, median (min–max) | processes | by kind (median round) |")
    print("|---|---|---|---|")
    medians = {}
    middles = {}
    for count in counts:
        totals = [total(k) for k in results[count]]
        medians[count] = statistics.median(totals)
        middle = middles[count] = sorted(results[count], key=total)[len(totals) // 2]
        kinds = ", ".join("%s ×%d %.1f MiB" % (name, n, kib / 1024) for name, (n, kib) in sorted(middle.items()))
        print("| %d | %.1f MiB (%.1f–%.1f) | %d | %s |" % (count, medians[count], min(totals), max(totals),
                                                          sum(n for n, _ in middle.values()), kinds))
    base = counts[0]
    for count in counts[1:]:
        names = sorted(set(middles[count]) | set(middles[base]))
        shares = ", ".join("%s %.1f MiB" % (name, (middles[count].get(name, (0, 0))[1] -
                                                  middles[base].get(name, (0, 0))[1]) / 1024 / (count - base))
                           for name in names)
        print("each further window, %d → %d: %.1f MiB (median rounds: %s)" %
              (base, count, (medians[count] - medians[base]) / (count - base), shares))
    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
