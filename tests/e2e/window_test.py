#!/usr/bin/env python3
"""Windows of the GTK backend as the X server sees them: the page shown, the builder's
properties, the queries and the setters."""

import harness

# Windows carry the application's identifier as their class, both parts alike.
CLASS = "org.example.backendprobe"
BLUE = (31, 111, 235)    # the probe page's background
ORANGE = (245, 166, 35)  # its bottom band


def close_to(colour, want, slack=12):
    return all(abs(a - b) <= slack for a, b in zip(colour, want))


def page_is_shown(s):
    probe = s.start_probe({"label": "main", "title": "Sonde visible", "width": 640, "height": 480})
    report = probe.expect(event="report", label="main")["data"]
    assert report == {"page": "index", "title": "Page de la sonde", "origin": "app://talvo.localhost",
                      "href": "app://talvo.localhost/index.html", "bridge": "object",
                      "webkitGlobal": "undefined"}, report
    probe.expect(event="load", label="main", kind="finished", url="app://talvo.localhost/index.html")
    wid = s.wait_window(title="Sonde visible")
    assert s.wm_class(wid) == (CLASS, CLASS), s.wm_class(wid)
    assert wid in s.find_windows(wm_class=CLASS)
    geometry = s.geometry(wid)
    assert (geometry["width"], geometry["height"]) == (640, 480), geometry
    # The page's own colours on the screen: painted, not a blank surface.
    def painted():
        shot = s.screenshot(wid, "page")
        top, bottom = s.pixel(shot, 20, 20), s.pixel(shot, 20, 470)
        return shot if close_to(top, BLUE) and close_to(bottom, ORANGE) else None
    shot = s.wait_until(painted, timeout=15, what="the page's colours in a screenshot", interval=0.5)
    assert s.image_colours(shot) > 2
    assert probe.value("main", "url") == "app://talvo.localhost/index.html"
    assert probe.value("main", "title") == "Sonde visible"


def builder_properties(s):
    probe = s.start_probe(
        {"label": "plain", "title": "Sonde ordinaire", "width": 500, "height": 300},
        {"label": "special", "title": "Sonde spéciale", "width": 400, "height": 320, "resizable": False,
         "decorations": False, "always_on_top": True, "skip_taskbar": True, "centered": True,
         "transparent": True, "browser_args": "--disable-features=Probe", "drag_drop": False})
    plain = s.wait_window(title="Sonde ordinaire")
    special = s.wait_window(title="Sonde spéciale")

    state = s.xprop(special, "_NET_WM_STATE") or ""
    assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
    plain_state = s.xprop(plain, "_NET_WM_STATE") or ""
    assert "ABOVE" not in plain_state and "SKIP_TASKBAR" not in plain_state, plain_state
    # Motif hints: flags, functions, decorations (0: none).
    hints = [int(v, 0) for v in (s.xprop(special, "_MOTIF_WM_HINTS") or "").split(",")]
    assert len(hints) >= 3 and hints[0] & 2 and hints[2] == 0, hints
    # Not resizable: the size hints pin the size.
    normal_hints = s.run(["xprop", "-id", str(special), "WM_NORMAL_HINTS"])
    assert "minimum size: 400 by 320" in normal_hints and "maximum size: 400 by 320" in normal_hints, normal_hints
    assert "maximum size" not in s.run(["xprop", "-id", str(plain), "WM_NORMAL_HINTS"])
    # Transparent: a 32-bit (ARGB) visual.
    assert "Depth: 32" in s.run(["xwininfo", "-id", str(special)])
    assert "Depth: 24" in s.run(["xwininfo", "-id", str(plain)])
    # Centred on the screen.
    screen = s.run(["xdotool", "getdisplaygeometry"]).split()
    width, height = int(screen[0]), int(screen[1])
    g = s.geometry(special)
    assert (g["width"], g["height"]) == (400, 320), g
    assert abs(g["x"] - (width - 400) // 2) <= 1 and abs(g["y"] - (height - 320) // 2) <= 1, (g, width, height)
    # The builder's arguments stay visible on the window; none reach WebKit.
    spec = probe.value("special", "spec")
    assert spec["browser_args"] == "--disable-features=Probe" and spec["drag_drop"] is False, spec
    assert probe.value("plain", "spec")["browser_args"] is None


def hidden_until_shown(s):
    probe = s.start_probe({"label": "later", "title": "Sonde cachée", "visible": False})
    probe.expect(event="load", label="later", kind="finished")
    assert s.find_windows(title="Sonde cachée") == []
    assert probe.value("later", "is_visible") is False
    assert probe.op("window", label="later", call="show")["ok"]
    wid = s.wait_window(title="Sonde cachée")
    assert probe.value("later", "is_visible") is True
    s.wait_until(lambda: probe.value("later", "is_focused"), what="the shown window to have the focus")
    s.wait_equal(s.focused_window, wid, what="the shown window to have the X focus")
    assert probe.op("window", label="later", call="hide")["ok"]
    s.wait_no_window(title="Sonde cachée")
    assert probe.value("later", "is_visible") is False


def icons(s):
    probe = s.start_probe({"label": "main", "title": "Sonde icône"})
    wid = s.wait_window(title="Sonde icône")
    # The application's default icon (32 x 32) first, then one set from RGBA pixels.
    def icon():
        return s.xprop_numbers(wid, "_NET_WM_ICON")
    s.wait_until(lambda: icon()[:2] == [32, 32], what="the default icon")
    assert set(icon()[2:2 + 32 * 32]) == {0xFF2878C8}, hex(icon()[2])  # ARGB of (40, 120, 200)
    assert probe.op("window", label="main", call="set_icon", args={"side": 24})["ok"]
    s.wait_until(lambda: icon()[:2] == [24, 24], what="the new icon")
    assert set(icon()[2:2 + 24 * 24]) == {0xFFC81E1E}, hex(icon()[2])  # ARGB of (200, 30, 30)


def queries_and_setters(s):
    probe = s.start_probe({"label": "main", "title": "Sonde mesurée", "width": 600, "height": 400})
    wid = s.wait_window(title="Sonde mesurée")
    probe.expect(event="window", label="main", kind="resized")
    assert probe.value("main", "inner_size") == {"width": 600, "height": 400}
    assert probe.value("main", "scale_factor") == 1.0
    monitor = probe.value("main", "current_monitor")
    screen = [int(v) for v in s.run(["xdotool", "getdisplaygeometry"]).split()]
    assert monitor["size"] == {"width": screen[0], "height": screen[1]}, monitor
    assert monitor["position"] == {"x": 0, "y": 0} and monitor["scale_factor"] == 1.0, monitor
    work = monitor["work_size"]
    assert 0 < work["width"] <= screen[0] and 0 < work["height"] <= screen[1], monitor

    since = probe.mark()
    assert probe.op("window", label="main", call="set_inner_size", args={"width": 720.4, "height": 510})["ok"]
    probe.expect(event="window", label="main", kind="resized", size={"width": 720, "height": 510}, since=since)
    s.wait_until(lambda: (s.geometry(wid)["width"], s.geometry(wid)["height"]) == (720, 510), what="the new size")
    assert probe.value("main", "inner_size") == {"width": 720, "height": 510}

    since = probe.mark()
    assert probe.op("window", label="main", call="set_outer_position", args={"x": 130, "y": 95})["ok"]
    probe.expect(event="window", label="main", kind="moved", position={"x": 130, "y": 95}, since=since)
    s.wait_until(lambda: (s.geometry(wid)["x"], s.geometry(wid)["y"]) == (130, 95), what="the new position")
    assert probe.value("main", "outer_position") == {"x": 130, "y": 95}

    assert probe.op("window", label="main", call="set_title", args={"title": "Sonde renommée — é"})["ok"]
    s.wait_window(title="Sonde renommée — é")
    assert probe.value("main", "title") == "Sonde renommée — é"
    bad = probe.window("main", "set_inner_size", width=0, height=10)
    assert not bad["ok"], bad

    # The web inspector opens in a window of its own.
    assert s.find_windows(wm_class=CLASS) == [wid]
    assert probe.op("window", label="main", call="open_devtools")["ok"]
    s.wait_until(lambda: len(s.find_windows(wm_class=CLASS)) == 2, timeout=30, what="the inspector's window")


if __name__ == "__main__":
    harness.main(page_is_shown, builder_properties, hidden_until_shown, icons, queries_and_setters)
