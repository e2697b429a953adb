#!/usr/bin/env python3
"""Web data directories: each keeps its own local storage, across a restart (the program
executing itself again) and across a stop and a new start, however slowly the web engine
writes what pages stored."""

import os
import signal

import harness


def storage_windows(s, first, second):
    a = os.path.join(s.root, "profiles", "a")
    b = os.path.join(s.root, "profiles", "b")
    return ({"label": "a", "title": "Sonde A", "page": "storage.html" + first, "data_dir": a},
            {"label": "b", "title": "Sonde B", "page": "storage.html" + second, "data_dir": b})


def engine_writers(probe):
    """The web engine's network processes of the program that still run (a zombie has ended):
    each holds what its pages stored until it has written it."""
    def running(pid):
        try:
            with open("/proc/%d/stat" % pid) as f:
                return f.read().rpartition(")")[2].split()[0] != "Z"
        except OSError:
            return False
    return [pid for pid, (_, group, name) in harness.process_table().items()
            if group == probe.pgid and name.startswith("WebKitNetwork") and running(pid)]


def reports_of(probe, label, since=0):
    return probe.expect(event="report", label=label, data={"page": "storage"}, since=since)["data"]


def reports(probe, since=0):
    return {label: reports_of(probe, label, since) for label in ("a", "b")}


def separate_and_kept(s):
    # As the program runs: one copy at a time, which a restart must not stand in the way of.
    probe = s.start_probe(*storage_windows(s, "#set=alpha", "#set=beta"), args=["--single-instance"])
    first = reports(probe)
    assert first["a"] == {"page": "storage", "before": None, "after": "alpha"}, first
    assert first["b"] == {"page": "storage", "before": None, "after": "beta"}, first

    # A restart: the same process executes itself again with its arguments.
    pid = probe.pid
    since = probe.mark()
    assert probe.op("restart")["ok"]
    ready = probe.expect(event="ready", since=since, timeout=30)
    assert ready["pid"] == pid, ready
    again = reports(probe, since)
    assert again["a"]["before"] == "alpha" and again["b"]["before"] == "beta", again

    # A stop and a new start, this time without storing anything. Once the program has
    # ended, so has its engine: nothing it stored is still being written.
    assert probe.op("exit")["ok"]
    assert probe.wait_exit() == 0
    assert engine_writers(probe) == []
    s.wait_no_window(wm_class="org.example.backendprobe")
    probe = s.start_probe(*storage_windows(s, "", ""), args=["--single-instance"])
    third = reports(probe)
    assert third["a"] == {"page": "storage", "before": "alpha", "after": "alpha"}, third
    assert third["b"] == {"page": "storage", "before": "beta", "after": "beta"}, third
    for name in ("a", "b"):
        assert os.path.isdir(os.path.join(s.root, "profiles", name, "localstorage")), name
        assert os.path.isdir(os.path.join(s.root, "profiles", name, "cache")), name


def restart_waits_for_a_slow_engine(s):
    # A loaded machine can keep the engine from writing for a while: here it is held still
    # right after the page stored its value. The program does not start again meanwhile, and
    # once the engine may go on, the new run finds the value.
    probe = s.start_probe(storage_windows(s, "#set=alpha", "#set=beta")[0], args=["--single-instance"])
    assert reports_of(probe, "a")["after"] == "alpha"
    held = engine_writers(probe)
    assert held, "no network process of the engine"
    since = probe.mark()
    for pid in held:
        os.kill(pid, signal.SIGSTOP)
    try:
        assert probe.op("restart")["ok"]
        s.stays(lambda: not probe.matching(since=since, event="ready"), 1.5,
                what="no new run while the engine still writes")
    finally:
        for pid in held:
            os.kill(pid, signal.SIGCONT)
    probe.expect(event="ready", since=since, timeout=30)
    assert reports_of(probe, "a", since)["before"] == "alpha"


def default_directory(s):
    # A window that names no directory keeps its data under the local data directory.
    probe = s.start_probe({"label": "d", "title": "Sonde défaut", "page": "storage.html#set=gamma"})
    assert probe.expect(event="report", label="d")["data"]["after"] == "gamma"
    assert probe.op("exit")["ok"]
    probe.wait_exit()
    assert engine_writers(probe) == []
    webdata = os.path.join(s.data_home, "org.example.backendprobe", "webdata")
    assert os.path.isdir(os.path.join(webdata, "localstorage")), os.listdir(webdata)
    assert os.path.isdir(os.path.join(webdata, "cache")), os.listdir(webdata)
    # ... and finds it again next time; a window with a directory of its own does not.
    probe = s.start_probe({"label": "d", "title": "Sonde défaut", "page": "storage.html"},
                          {"label": "e", "title": "Sonde propre", "page": "storage.html",
                           "data_dir": os.path.join(s.root, "own")})
    assert probe.expect(event="report", label="d")["data"]["before"] == "gamma"
    assert probe.expect(event="report", label="e")["data"]["before"] is None


if __name__ == "__main__":
    harness.main(separate_and_kept, restart_waits_for_a_slow_engine, default_directory)
