#!/usr/bin/env python3
"""A page's own window controls (a drawn title bar), as a user meets them: a press on the
page starts a window drag that follows the pointer, and the maximize toggle maximizes the
window and restores it. Xvfb has no window manager: the maximize case runs the tiny one of
these tests (tiny_wm.py), which carries out _NET_WM_STATE as window managers do, and
observes the state through xprop and the window's size; the drag case runs without one,
where GTK moves the window itself, and observes the window's position."""

import os
import re
import sys

import harness
from navigation_test import shell_pages

WINDOW = {"label": "main", "page": "controls-window.html", "title": "Sonde commandes", "width": 500, "height": 300}
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def controls_window(s):
    """The probe with the controls page loaded, and its window."""
    probe = shell_pages(s, WINDOW)
    probe.expect(event="load", label="main", kind="finished", url="app://talvo.localhost/" + WINDOW["page"])
    return probe, s.wait_window(title=WINDOW["title"])


def control(probe, cmd):
    """Runs one of the page's controls from the page; gives its reported outcome."""
    since = probe.mark()
    assert probe.op("eval", label="main", script="window.control(%r);" % cmd)["ok"]
    return probe.expect(event="report", label="main", data={"page": "controls", "cmd": cmd}, since=since)["data"]


def wm_states(s, wid):
    return set(re.findall(r"_NET_WM_STATE_\w+", s.xprop(wid, "_NET_WM_STATE") or ""))


def screen_size(s):
    out = s.run(["xwininfo", "-root"])
    return tuple(int(re.search(label + r":\s+(\d+)", out).group(1)) for label in ("Width", "Height"))


def maximize_toggle_maximizes_and_restores(s):
    wm = s.start([sys.executable, os.path.join(harness.HERE, "tiny_wm.py")], name="tiny_wm")
    wm.expect(event="ready")
    probe, wid = controls_window(s)
    s.wait_until(lambda: (s.geometry(wid)["width"], s.geometry(wid)["height"]) == (500, 300),
                 what="the window at its own size")
    width, height = screen_size(s)

    assert control(probe, "host:window.internal_toggle_maximize") == \
        {"page": "controls", "cmd": "host:window.internal_toggle_maximize", "ok": True}
    s.wait_until(lambda: MAXIMIZED <= wm_states(s, wid), what="the maximized state")
    s.wait_until(lambda: (s.geometry(wid)["width"], s.geometry(wid)["height"]) == (width, height),
                 what="the window over the whole screen")

    # The toggle reads the window's state: now it restores.
    assert control(probe, "host:window.internal_toggle_maximize")["ok"]
    s.wait_until(lambda: not (MAXIMIZED & wm_states(s, wid)), what="the maximized state gone")
    s.wait_until(lambda: (s.geometry(wid)["width"], s.geometry(wid)["height"]) == (500, 300),
                 what="the window back at its size")


def drag_follows_the_pointer(s):
    probe, wid = controls_window(s)
    # Without a button held there is nothing to drag from.
    refused = control(probe, "host:window.start_dragging")
    assert refused["ok"] is False and "no mouse button is held" in refused["error"], refused

    start = s.wait_until(lambda: s.geometry(wid)["map_state"] == "IsViewable" and s.geometry(wid),
                         what="the window on the screen")
    since = probe.mark()
    s.run(["xdotool", "mousemove", "--window", str(wid), "250", "150", "mousedown", "1"])
    try:
        report = probe.expect(event="report", label="main", data={"cmd": "host:window.start_dragging"}, since=since)
        assert report["data"]["ok"] is True, report
        for _ in range(4):
            s.run(["xdotool", "mousemove_relative", "--", "30", "20"])
        s.wait_until(lambda: (s.geometry(wid)["x"], s.geometry(wid)["y"]) == (start["x"] + 120, start["y"] + 80),
                     what="the window moved with the pointer")
    finally:
        s.run(["xdotool", "mouseup", "1"], check=False)


if __name__ == "__main__":
    harness.main(maximize_toggle_maximizes_and_restores, drag_follows_the_pointer)
