#!/usr/bin/env python3
"""Web data directories: each keeps its own local storage, across a restart (the program
executing itself again) and across a stop and a new start."""

import os

import harness


def storage_windows(s, first, second):
    a = os.path.join(s.root, "profiles", "a")
    b = os.path.join(s.root, "profiles", "b")
    return ({"label": "a", "title": "Sonde A", "page": "storage.html" + first, "data_dir": a},
            {"label": "b", "title": "Sonde B", "page": "storage.html" + second, "data_dir": b})


def reports(probe, since=0):
    got = {}
    for label in ("a", "b"):
        got[label] = probe.expect(event="report", label=label, data={"page": "storage"}, since=since)["data"]
    return got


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

    # A stop and a new start, this time without storing anything.
    assert probe.op("exit")["ok"]
    assert probe.wait_exit() == 0
    s.wait_no_window(wm_class="org.example.backendprobe")
    probe = s.start_probe(*storage_windows(s, "", ""), args=["--single-instance"])
    third = reports(probe)
    assert third["a"] == {"page": "storage", "before": "alpha", "after": "alpha"}, third
    assert third["b"] == {"page": "storage", "before": "beta", "after": "beta"}, third
    for name in ("a", "b"):
        assert os.path.isdir(os.path.join(s.root, "profiles", name, "localstorage")), name
        assert os.path.isdir(os.path.join(s.root, "profiles", name, "cache")), name


def default_directory(s):
    # A window that names no directory keeps its data under the local data directory.
    probe = s.start_probe({"label": "d", "title": "Sonde défaut", "page": "storage.html#set=gamma"})
    assert probe.expect(event="report", label="d")["data"]["after"] == "gamma"
    assert probe.op("exit")["ok"]
    probe.wait_exit()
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
    harness.main(separate_and_kept, default_directory)
