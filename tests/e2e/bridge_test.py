#!/usr/bin/env python3
"""The page bridge (window.shellBridge.invoke) and the navigation filter, seen from pages."""

import harness

LOCAL = "app://talvo.localhost"


def invoke_resolves_and_rejects(s):
    probe = s.start_probe({"label": "b", "page": "bridge.html", "title": "Sonde pont"})
    r = probe.expect(event="report", label="b", data={"page": "bridge"})["data"]
    # An application command: reaches the handler (on the UI thread) and resolves.
    assert r["echo"] == {"ok": True, "value": {"echo": {"n": 1, "text": "é ✓"}, "ui_thread": True}}, r["echo"]
    assert r["noArgs"] == {"ok": True, "value": {"echo": {}, "ui_thread": True}}, r["noArgs"]
    # Answered later from a task thread: resolves all the same.
    assert r["later"] == {"ok": True, "value": {"echo": {"n": 2}, "ui_thread": False}}, r["later"]
    # Rejections carry the error text as it was given.
    assert r["fail"] == {"ok": False, "error": "probe.fail refused on purpose"}, r["fail"]
    assert r["unknown"] == {"ok": False, "error": "command probe.unknown not found"}, r["unknown"]
    # Framework commands go through the capability: granted runs, not granted is refused by name.
    assert r["allowed"] == {"ok": True, "value": "host:probe.allowed ran"}, r["allowed"]
    assert r["secret"] == {"ok": False, "error": "command host:probe.secret not allowed"}, r["secret"]


def other_origin_frame_cannot_reach_bridge(s):
    probe = s.start_probe({"label": "f", "page": "frames.html", "title": "Sonde cadres",
                           "init_scripts": ["window.probeInitScript = typeof window.shellBridge;"]})
    r = probe.expect(event="report", label="f", data={"page": "frames"})["data"]
    frame = r["frame"]
    assert frame["origin"] == "null", frame  # a data: frame has an opaque origin
    assert frame["ownBridge"] == "undefined" and frame["ownWebkit"] == "undefined", frame
    assert frame["handler"].startswith("threw"), frame
    for way in ("parentBridge", "parentInvoke", "parentEvent"):
        assert frame[way] == "threw SecurityError", (way, frame)
    # The window's own script ran in the top frame, after the bridge, and not in the frame.
    assert r["initScript"] == "object", r
    assert frame["initScript"] == "undefined", frame
    # A report through the bridge after the frame's attempts: what they sent came first.
    since = probe.mark()
    assert probe.window("f", "eval", script="window.shellBridge.invoke('probe.report', {page: 'after'});")["ok"]
    probe.expect(event="report", label="f", data={"page": "after"}, since=since)
    forged = [e for e in probe.matching(event="report") if str(e["data"].get("page", "")).startswith("frame-")]
    assert forged == [], forged


def outside_navigation_stays_put(s):
    probe = s.start_probe({"label": "n", "page": "navigate.html", "title": "Sonde navigation",
                           "width": 600, "height": 400})
    r = probe.expect(event="report", label="n", data={"page": "navigate"}, timeout=30)["data"]
    assert r["href"] == LOCAL + "/navigate.html", r
    assert probe.value("n", "url") == LOCAL + "/navigate.html"
    # The filter was asked for the top frame and for the sub-frame, and said no.
    asked = {e["url"]: e["allowed"] for e in probe.matching(event="navigation", label="n")}
    assert asked.get("https://outside.example/") is False, asked
    assert asked.get("https://outside.example/frame") is False, asked
    # Nothing of the refused navigations was reported as a page load.
    loads = [e["url"] for e in probe.matching(event="load", label="n")]
    assert all(u.startswith(LOCAL) for u in loads), loads

    # Links that open new windows: the filter is asked, then no window opens.
    wid = s.wait_window(title="Sonde navigation")
    since = probe.mark()
    s.click(wid, 300, 100)  # a link with target="_blank"
    probe.expect(event="navigation", label="n", url=LOCAL + "/index.html", allowed=True, since=since)
    s.click(wid, 300, 300)  # window.open() on a click
    probe.expect(event="navigation", label="n", url="https://outside.example/link", allowed=False, since=since)
    s.stays(lambda: s.find_windows(wm_class="org.example.backendprobe") == [wid], 1, what="one window of the probe")
    assert probe.op("windows")["value"] == ["n"]
    assert probe.value("n", "url") == LOCAL + "/navigate.html"
    assert probe.matching(since=since, event="load") == []


if __name__ == "__main__":
    harness.main(invoke_resolves_and_rejects, other_origin_frame_cannot_reach_bridge, outside_navigation_stays_put)
