#!/usr/bin/env python3
"""System-wide shortcuts through X11 key grabs (tests/e2e/shortcuts_probe): keys typed
with xdotool reach the program's handler only while the shortcut is registered, and the
focused window as usual otherwise."""

import os

import harness

PROBE = ("build/*/tests/e2e/shortcuts_probe/talvo-shortcuts-probe",)
FOCUS_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shortcuts_focus_window.py")
# The focused window is GTK in Python: the system's Python has the bindings.
SYSTEM_PYTHON = "/usr/bin/python3"
ALT_SPACE = "alt+Space"
CONTROL_SHIFT_SPACE = "shift+control+Space"
# What the window hears of a combination before its key: the modifiers going down.
MODIFIER_KEYS = ("Alt_L", "Control_L", "Shift_L")


class Desk:
    """The probe, and an ordinary window that has the keyboard focus."""

    def __init__(self, s):
        self.s = s
        self.window = s.start([SYSTEM_PYTHON, FOCUS_WINDOW], name="focus_window")
        self.window.expect(event="ready")
        wid = s.wait_window(title="talvo-e2e-focus-target")
        # No window manager runs: keep the pointer on the window and give it the focus.
        self.xdotool("mousemove", "--window", str(wid), "50", "50")
        s.focus(wid)
        self.probe = self.start_probe()

    def start_probe(self):
        probe = self.s.start([harness.program("SHORTCUTS_PROBE", *PROBE)], name="shortcuts_probe")
        probe.expect(event="ready")
        # With the first synthetic key after the X server starts (the test keyboard takes over),
        # clients hear of a new keyboard map, and keybinder answers that by dropping every grab
        # and taking it again: a shortcut typed in that gap reaches the window. So a plain key
        # goes first, while the program has no grab to lose.
        self.window_next_is("x", self.window.mark())
        return probe

    def xdotool(self, *args):
        self.s.run(["xdotool", *args])

    def command(self, verb, shortcut, probe=None):
        probe = probe or self.probe
        since = probe.mark()
        probe.send("%s %s" % (verb, shortcut))
        return probe.expect(event=verb, shortcut=shortcut, since=since)

    def ok(self, verb, shortcut, probe=None):
        event = self.command(verb, shortcut, probe)
        assert event["ok"], "%s %s failed: %s" % (verb, shortcut, event["error"])

    def refused(self, verb, shortcut, reason):
        event = self.command(verb, shortcut)
        assert not event["ok"] and reason in event["error"], event

    def reaches_program(self, keys, shortcut, probe=None):
        """The combination is the shortcut: pressed then released, and the window gets nothing."""
        probe = probe or self.probe
        since = probe.mark()
        window_since = self.window.mark()
        self.xdotool("key", keys)
        probe.expect(event="shortcut", shortcut=shortcut, state="released", since=since)
        states = [(e["shortcut"], e["state"]) for e in probe.matching(since=since, event="shortcut")]
        assert states == [(shortcut, "pressed"), (shortcut, "released")], states
        self.window_next_is("x", window_since)

    def reaches_window(self, keys, key, **mods):
        """The combination goes to the focused window as usual; the program hears nothing."""
        since = self.probe.mark()
        window_since = self.window.mark()
        self.xdotool("key", keys)
        event = self.window.wait_for(lambda e: e["event"] == "key" and e["key"] not in MODIFIER_KEYS,
                                     since=window_since, what="the key of " + keys)
        got = {m: event[m] for m in ("shift", "control", "alt")}
        want = {m: mods.get(m, False) for m in ("shift", "control", "alt")}
        assert event["key"] == key and got == want, "%s reached the window as %r" % (keys, event)
        self.window_next_is("x", window_since)
        assert self.probe.matching(since=since, event="shortcut") == [], "the program heard " + keys

    def window_next_is(self, key, since):
        """Types a plain key: after since, it must be the window's first key but modifiers
        and what was expected before it."""
        self.xdotool("key", key)
        self.window.expect(event="key", key=key, since=since)


def keys(window, since):
    return [e["key"] for e in window.matching(since=since, event="key") if e["key"] not in MODIFIER_KEYS]


def nothing_registered_at_start(s):
    desk = Desk(s)
    desk.reaches_window("alt+space", "space", alt=True)
    desk.reaches_window("ctrl+shift+space", "space", control=True, shift=True)


def register_and_unregister(s):
    desk = Desk(s)
    since = desk.window.mark()
    desk.ok("register", ALT_SPACE)
    desk.reaches_program("alt+space", ALT_SPACE)
    # Only that combination is taken: Space alone and the other pair still type.
    desk.reaches_window("space", "space")
    desk.reaches_window("ctrl+shift+space", "space", control=True, shift=True)
    desk.refused("register", ALT_SPACE, "already registered")

    desk.ok("register", CONTROL_SHIFT_SPACE)
    desk.reaches_program("ctrl+shift+space", CONTROL_SHIFT_SPACE)
    desk.reaches_program("alt+space", ALT_SPACE)

    desk.ok("unregister", ALT_SPACE)
    desk.reaches_window("alt+space", "space", alt=True)
    desk.reaches_program("ctrl+shift+space", CONTROL_SHIFT_SPACE)
    desk.refused("unregister", ALT_SPACE, "not registered")

    # Registered again once given back.
    desk.ok("register", ALT_SPACE)
    desk.reaches_program("alt+space", ALT_SPACE)
    # The window got exactly the keys that were not shortcuts.
    assert keys(desk.window, since) == ["x", "space", "x", "space", "x", "x", "x", "space", "x", "x", "x"], \
        keys(desk.window, since)


def held_by_another_program(s):
    desk = Desk(s)
    other = desk.start_probe()
    desk.ok("register", ALT_SPACE, probe=other)
    desk.refused("register", ALT_SPACE, "another program")
    # The refusal leaves nothing behind: the combination is still the other program's.
    since = desk.probe.mark()
    desk.reaches_program("alt+space", ALT_SPACE, probe=other)
    assert desk.probe.matching(since=since, event="shortcut") == []
    # Once the other program lets go, it can be had.
    desk.ok("unregister", ALT_SPACE, probe=other)
    desk.ok("register", ALT_SPACE)
    desk.reaches_program("alt+space", ALT_SPACE)


def held_key(s):
    """A key held down (the server repeats it) is one press; the release comes when the key
    goes up, even after Alt was let go first."""
    desk = Desk(s)
    desk.ok("register", ALT_SPACE)
    since = desk.probe.mark()
    desk.xdotool("keydown", "alt+space")
    desk.probe.expect(event="shortcut", state="pressed", since=since)
    # Held longer than the server's repeat delay: the repeats must not count as presses.
    s.stays(lambda: [e["state"] for e in desk.probe.matching(since=since, event="shortcut")] == ["pressed"], 1.2,
            what="one press while the key is held")
    desk.xdotool("keyup", "alt")
    s.stays(lambda: [e["state"] for e in desk.probe.matching(since=since, event="shortcut")] == ["pressed"], 0.3,
            what="no release while Space is still down")
    desk.xdotool("keyup", "space")
    desk.probe.expect(event="shortcut", shortcut=ALT_SPACE, state="released", since=since)


if __name__ == "__main__":
    harness.main(nothing_registered_at_start, register_and_unregister, held_by_another_program, held_key)
