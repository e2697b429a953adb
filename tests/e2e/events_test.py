#!/usr/bin/env python3
"""Window events as the application's hooks hear them: focus gained and lost, sizes and
positions changed from outside, close requests refused and let through, destruction."""

import os

import harness


def focus_moves_between_windows(s):
    probe = s.start_probe({"label": "a", "title": "Sonde A", "width": 400, "height": 300},
                          {"label": "b", "title": "Sonde B", "width": 400, "height": 300, "focused": False})
    a = s.wait_window(title="Sonde A")
    b = s.wait_window(title="Sonde B")
    s.wait_until(lambda: probe.value("a", "is_focused"), what="A to have the focus")
    assert probe.value("b", "is_focused") is False

    since = probe.mark()
    assert probe.op("window", label="b", call="focus")["ok"]
    probe.expect(event="window", label="b", kind="focused", focused=True, since=since)
    probe.expect(event="window", label="a", kind="focused", focused=False, since=since)
    s.wait_equal(s.focused_window, b, what="B to have the X focus")
    assert probe.value("b", "is_focused") and not probe.value("a", "is_focused")

    # Focus given from outside (as a window manager or a click would) is reported too.
    since = probe.mark()
    s.focus(a)
    probe.expect(event="window", label="a", kind="focused", focused=True, since=since)
    probe.expect(event="window", label="b", kind="focused", focused=False, since=since)
    # Each change is told once: no repeated "gained" without a "lost" in between.
    for label in ("a", "b"):
        states = [e["focused"] for e in probe.matching(event="window", label=label, kind="focused")]
        assert all(x != y for x, y in zip(states, states[1:])), (label, states)


def geometry_changes_from_outside(s):
    probe = s.start_probe({"label": "main", "title": "Sonde géométrie", "width": 500, "height": 400})
    wid = s.wait_window(title="Sonde géométrie")
    probe.expect(event="window", label="main", kind="resized", size={"width": 500, "height": 400})
    # The first placement is told too, and on a slow machine after the first size: wait for it
    # so that it is not taken for a move from outside.
    probe.expect(event="window", label="main", kind="moved")

    since = probe.mark()
    s.run(["xdotool", "windowsize", "--sync", str(wid), "640", "420"])
    probe.expect(event="window", label="main", kind="resized", size={"width": 640, "height": 420}, since=since)
    s.run(["xdotool", "windowmove", "--sync", str(wid), "200", "150"])
    probe.expect(event="window", label="main", kind="moved", position={"x": 200, "y": 150}, since=since)
    # A move alone tells no resize, and a resize alone tells no move.
    resizes = [e["size"] for e in probe.matching(since=since, event="window", kind="resized")]
    assert resizes == [{"width": 640, "height": 420}], resizes
    moves = [e["position"] for e in probe.matching(since=since, event="window", kind="moved")]
    assert moves == [{"x": 200, "y": 150}], moves
    # Reported sizes never repeat the one before.
    sizes = [e["size"] for e in probe.matching(event="window", label="main", kind="resized")]
    assert all(x != y for x, y in zip(sizes, sizes[1:])), sizes


def close_refused_then_allowed(s):
    probe = s.start_probe({"label": "main", "title": "Sonde fermeture"},
                          {"label": "other", "title": "Sonde témoin"})
    wid = s.wait_window(title="Sonde fermeture")
    s.wait_window(title="Sonde témoin")
    probe.expect(event="load", label="main", kind="finished")
    assert probe.op("refuse_close", label="main", refuse=True)["ok"]

    since = probe.mark()
    s.request_close(wid)
    probe.expect(event="window", label="main", kind="close_requested", refused=True, since=since)
    # Refused: the window stays, on the screen and in the application.
    s.stays(lambda: s.find_windows(title="Sonde fermeture") == [wid], 0.5, what="the refused window on the screen")
    assert probe.matching(since=since, event="window", kind="destroyed") == []
    assert "main" in probe.op("windows")["value"]

    assert probe.op("refuse_close", label="main", refuse=False)["ok"]
    since = probe.mark()
    s.request_close(wid)
    probe.expect(event="window", label="main", kind="close_requested", since=since)
    probe.expect(event="window", label="main", kind="destroyed", since=since)
    s.wait_no_window(title="Sonde fermeture")
    requested = probe.matching(since=since, event="window", label="main", kind="close_requested")
    assert len(requested) == 1 and "refused" not in requested[0], requested
    # The close request comes first, the destruction after it, each once.
    order = [e["kind"] for e in probe.matching(since=since, event="window", label="main")
             if e["kind"] in ("close_requested", "destroyed")]
    assert order == ["close_requested", "destroyed"], order
    assert probe.op("windows")["value"] == ["other"]
    gone = probe.window("main", "title")
    assert not gone["ok"], gone
    assert probe.matching(event="window", label="other", kind="destroyed") == []


def destroy_raises_no_close_request(s):
    probe = s.start_probe({"label": "main", "title": "Sonde détruite"})
    s.wait_window(title="Sonde détruite")
    probe.expect(event="load", label="main", kind="finished")
    since = probe.mark()
    assert probe.op("window", label="main", call="destroy")["ok"]
    probe.expect(event="window", label="main", kind="destroyed", since=since)
    s.wait_no_window(title="Sonde détruite")
    assert probe.matching(since=since, event="window", kind="close_requested") == []
    assert len(probe.matching(event="window", label="main", kind="destroyed")) == 1
    assert probe.op("windows")["value"] == []
    # The process lives on, with no window, until told to end.
    assert probe.running()
    assert probe.op("exit", code=4)["ok"]
    assert probe.wait_exit() == 4
    probe.expect(event="exit", code=4)


def scale_factor(s):
    # GTK's integer scale, as a HiDPI desktop sets it: sizes are physical pixels.
    probe = s.start_probe({"label": "main", "title": "Sonde double", "width": 300, "height": 200},
                          env={"GDK_SCALE": "2"})
    wid = s.wait_window(title="Sonde double")
    assert probe.value("main", "scale_factor") == 2.0
    assert probe.value("main", "inner_size") == {"width": 600, "height": 400}
    g = s.geometry(wid)
    assert (g["width"], g["height"]) == (600, 400), g
    assert probe.value("main", "current_monitor")["scale_factor"] == 2.0
    since = probe.mark()
    assert probe.op("window", label="main", call="set_outer_position", args={"x": 50, "y": 40})["ok"]
    probe.expect(event="window", label="main", kind="moved", position={"x": 100, "y": 80}, since=since)
    s.wait_until(lambda: (s.geometry(wid)["x"], s.geometry(wid)["y"]) == (100, 80), what="the physical position")


def second_start_brings_window_forward(s):
    # The first copy brings its window forward with the second start's activation token,
    # and with the user's time stamp the token carries.
    probe = s.start_probe({"label": "a", "title": "Sonde première"}, {"label": "b", "title": "Sonde autre"},
                          args=["--single-instance"])
    first = s.wait_window(title="Sonde première")
    other = s.wait_window(title="Sonde autre")
    probe.expect(event="load", label="b", kind="finished")
    # A key press in the other window: the X server's time of it becomes the token's.
    s.key("shift", wid=other)
    s.wait_until(lambda: probe.value("b", "is_focused"), what="the other window to have the focus")
    pressed = s.wait_until(lambda: s.xprop_numbers(other, "_NET_WM_USER_TIME"), what="the key's time")[0]
    token = "sonde-seconde_TIME%d" % (pressed + 1)
    since = probe.mark()
    second = s.start([probe.argv[0], "--single-instance", "--window", '{"label": "x", "title": "Sonde seconde"}'],
                     env={"DESKTOP_STARTUP_ID": token}, name="second")
    assert second.wait_exit() == 0
    probe.expect(event="second_instance", since=since)
    probe.expect(event="window", label="a", kind="focused", focused=True, since=since)
    s.wait_equal(s.focused_window, first, what="the first window to have the X focus")
    s.wait_equal(lambda: s.xprop(first, "_NET_STARTUP_ID"), '"%s"' % token, what="the startup id")
    s.wait_equal(lambda: s.xprop_numbers(first, "_NET_WM_USER_TIME"), [pressed + 1], what="the user time")
    assert s.find_windows(title="Sonde seconde") == []


def second_start_while_loading_waits_for_setup(s):
    # A second start that arrives while the first copy is still loading reaches its hook
    # only once set-up has finished.
    argv = [harness.program("PROBE", "build/*/tests/e2e/backend_probe/backend_probe"), "--single-instance",
            "--load-delay-ms", "1500", "--window", '{"label": "a", "title": "Sonde lente"}']
    probe = s.start(argv, name="backend_probe", cls=harness.Probe)
    # The socket exists from the facility's set-up on, before the toolkit has loaded.
    socket = os.path.join(s.runtime_dir, "org.example.backendprobe.sock")
    s.wait_until(lambda: os.path.exists(socket), what="the first copy's single-copy socket", interval=0.01)
    second = s.start([probe.argv[0], "--single-instance"], name="second")
    assert second.wait_exit() == 0
    handed = probe.expect(event="second_instance")
    events = [e.get("event") for e in probe.matching()]
    assert events.index("ready") < events.index("second_instance"), events
    assert "setup" in events[:events.index("ready")]
    assert handed["args"] == [probe.argv[0], "--single-instance"]


if __name__ == "__main__":
    harness.main(focus_moves_between_windows, geometry_changes_from_outside, close_refused_then_allowed,
                 destroy_raises_no_close_request, scale_factor, second_start_brings_window_forward,
                 second_start_while_loading_waits_for_setup)
