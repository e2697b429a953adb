#!/usr/bin/env python3
"""The tray icon as a notification-area host sees it: the StatusNotifierItem on the
session bus, its menu over com.canonical.dbusmenu, clicks going back to the program
(tests/e2e/tray_probe). The test is the session's StatusNotifierWatcher."""

import importlib.util
import os
import re
import sys

# GObject introspection (python3-gi) comes with the system's Python, which need not be
# the first python3 on the PATH.
if importlib.util.find_spec("gi") is None and os.path.exists("/usr/bin/python3") and \
        os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])

import harness  # noqa: E402
import tray_sni_host as sni  # noqa: E402

PROBE = ("build/*/tests/e2e/tray_probe/talvo-tray-probe",)


def start(s, *args, env=None):
    return s.start([harness.program("TRAY_PROBE", *PROBE), *args], env=env, name="tray_probe")


def watcher(s):
    address = s.env.get("DBUS_SESSION_BUS_ADDRESS")
    if not address:
        harness.skip("no D-Bus session bus")
    return sni.Watcher(address)


def entry(layout, label):
    found = sni.find(layout, label)
    assert found is not None, "no menu entry %r in %r" % (label, layout)
    return found


def shown_at(s, x, y):
    """Geometries of the mapped top-level windows whose corner is at x,y."""
    found = []
    for line in s.run(["xwininfo", "-root", "-children"]).splitlines():
        m = re.match(r"\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", line)
        if m and (int(m.group(4)), int(m.group(5))) == (x, y):
            geometry = s.geometry(int(m.group(1), 16))
            if geometry["map_state"] == "IsViewable":
                found.append(geometry)
    return found


def registered_item(w, probe):
    item = w.wait_item()
    assert item is not None, "the item never registered with the watcher"
    assert item.bus_name.startswith("org.kde.StatusNotifierItem-%d-" % probe.pid), item.bus_name
    return item


def item_properties_and_menu(s):
    w = watcher(s)
    try:
        probe = start(s)
        probe.expect(event="ready")
        item = registered_item(w, probe)
        props = item.properties()
        for name, want in [("Category", "ApplicationStatus"), ("Status", "Active"), ("Title", "Sonde Talvo"),
                           ("ItemIsMenu", False), ("Menu", item.menu_path())]:
            assert props[name] == want, "%s is %r, not %r" % (name, props[name], want)
        assert props["Id"], "the item has no Id"
        (width, height, pixels), = props["IconPixmap"]
        assert (width, height, len(pixels)) == (32, 32, 32 * 32 * 4), (width, height, len(pixels))
        # RGBA 11 22 33 44 and aa bb cc ff become ARGB in network byte order.
        assert list(pixels[:8]) == [0x44, 0x11, 0x22, 0x33, 0xff, 0xaa, 0xbb, 0xcc], list(pixels[:8])
        _, tip_pixmaps, tip_title, _ = props["ToolTip"]
        assert tip_title == "Sonde Talvo" and tip_pixmaps[0][:2] == (32, 32), props["ToolTip"]

        layout = item.layout()
        labels = [c["props"].get("label") for c in layout["children"]]
        assert labels == ["Discussion texte", "Discussion vocale", None, "Action du clic", "Indisponible",
                          "mon__instance", "Quitter Talvo"], labels
        assert layout["children"][2]["props"].get("type") == "separator"
        # The accelerator texts alt+Space and shift+control+Space, as dbusmenu shortcuts.
        assert entry(layout, "Discussion texte")["props"].get("shortcut") == [["Alt", "space"]]
        assert entry(layout, "Discussion vocale")["props"].get("shortcut") == [["Control", "Shift", "space"]]
        submenu = entry(layout, "Action du clic")
        assert submenu["props"].get("children-display") == "submenu", submenu["props"]
        marks = [(c["props"].get("label"), c["props"].get("toggle-type"), c["props"].get("toggle-state"))
                 for c in submenu["children"]]
        assert marks == [("Texte", "checkmark", 1), ("Vocal", "checkmark", 0)], marks
        assert entry(layout, "Indisponible")["props"].get("enabled") is False
    finally:
        w.close()


def clicks_reach_the_program(s):
    w = watcher(s)
    try:
        probe = start(s)
        probe.expect(event="ready")
        item = registered_item(w, probe)
        layout = item.layout()

        # A left click is Activate, a middle click SecondaryActivate.
        since = probe.mark()
        item.activate(5, 5)
        probe.expect(event="tray", kind="click", button="left", state="up", since=since)
        item.secondary_activate(5, 5)
        probe.expect(event="tray", kind="click", button="middle", state="up", since=since)

        # Opening the menu tells the program nothing; a click on a disabled entry neither.
        item.menu_opened()
        item.click(entry(layout, "Indisponible")["id"])
        item.click(entry(layout, "Discussion texte")["id"])
        probe.expect(event="menu", id="tray-call-text", since=since)

        # A check item's mark is flipped before the program hears of the click, and hosts see it.
        item.click(entry(layout, "Vocal")["id"])
        probe.expect(event="menu", id="tray-voice", checks={"tray-text": True, "tray-voice": True}, since=since)
        assert sni.wait_for(lambda: entry(item.layout(), "Vocal")["props"].get("toggle-state") == 1, 5), \
            "the mark did not reach the host"
        events = [(e["event"], e.get("id"), e.get("button")) for e in probe.events[since:]]
        assert events == [("tray", None, "left"), ("tray", None, "middle"), ("menu", "tray-call-text", None),
                          ("menu", "tray-voice", None)], events

        # The program changes a mark itself.
        probe.send("check tray-text 0")
        probe.expect(event="checked", id="tray-text", ok=True)
        assert sni.wait_for(lambda: entry(item.layout(), "Texte")["props"].get("toggle-state") == 0, 5), \
            "the cleared mark did not reach the host"
    finally:
        w.close()


def tray_changed_after_creation(s):
    """Texts, marks, tooltip, image and the whole menu change while the item is shown, and the
    host is told of each: dbusmenu's signals for the menu, NewToolTip and NewIcon."""
    w = watcher(s)
    try:
        probe = start(s)
        probe.expect(event="ready")
        item = registered_item(w, probe)
        item.record_signals()
        item.layout()  # as a panel does first; dbusmenu tells of changes only once it is read
        since = probe.mark()

        probe.send("text tray-quit Quitter la sonde")
        probe.expect(event="text", id="tray-quit", ok=True, since=since)
        s.wait_until(lambda: sni.find(item.layout(), "Quitter la sonde"), what="the new text in the host's menu")
        s.wait_until(lambda: ("com.canonical.dbusmenu", "ItemsPropertiesUpdated") in item.signals,
                     what="ItemsPropertiesUpdated")

        probe.send("tooltip Sonde — 3 messages")
        probe.expect(event="tooltip", ok=True, since=since)
        s.wait_until(lambda: (sni.ITEM_INTERFACE, "NewToolTip") in item.signals, what="NewToolTip")
        s.wait_until(lambda: item.properties()["ToolTip"][2] == "Sonde — 3 messages", what="the new tooltip")
        assert item.properties()["Title"] == "Sonde — 3 messages"

        probe.send("icon")
        probe.expect(event="icon", ok=True, since=since)
        s.wait_until(lambda: (sni.ITEM_INTERFACE, "NewIcon") in item.signals, what="NewIcon")
        s.wait_until(lambda: list(item.properties()["IconPixmap"][0][2][:4]) == [0x88, 0x55, 0x66, 0x77],
                     what="the new image")

        probe.send("menu")
        probe.expect(event="menu-set", ok=True, since=since)
        s.wait_until(lambda: ("com.canonical.dbusmenu", "LayoutUpdated") in item.signals, what="LayoutUpdated")
        layout = s.wait_until(
            lambda: (lambda l: l if [c["props"].get("label") for c in l["children"]] == ["Nouveau menu"] else None)(
                item.layout()), what="the new menu in the host")
        item.click(layout["children"][0]["id"])
        probe.expect(event="menu", id="tray-new", since=since)
    finally:
        w.close()


def context_menu_without_dbusmenu(s):
    """A host that does not read the exported menu asks the item to show it: the menu opens
    where asked, with no event to the program, and its entries work."""
    w = watcher(s)
    try:
        probe = start(s)
        probe.expect(event="ready")
        item = registered_item(w, probe)
        since = probe.mark()
        item.context_menu(200, 150)
        popup = s.wait_until(lambda: shown_at(s, 200, 150), what="a menu shown at 200,150")
        assert popup[0]["width"] > 50 and popup[0]["height"] > 50, popup
        s.run(["xdotool", "key", "Down", "Return"])
        probe.expect(event="menu", id="tray-call-text", since=since)
        assert [e["event"] for e in probe.events[since:]] == ["menu"], probe.events[since:]
    finally:
        w.close()


def watcher_started_later(s):
    """A notification area that starts after the program still gets the item, and gets it
    again when it restarts."""
    probe = start(s)
    probe.expect(event="ready")
    # The item is on the bus, with no watcher to register with.
    prefix = "org.kde.StatusNotifierItem-%d-" % probe.pid
    s.wait_until(lambda: any(n.startswith(prefix) for n in sni.bus_names(s.env["DBUS_SESSION_BUS_ADDRESS"])),
                 what="the item's name on the session bus")
    w = watcher(s)
    try:
        item = registered_item(w, probe)
        assert item.properties()["Title"] == "Sonde Talvo"
    finally:
        w.close()
    w = watcher(s)
    try:
        registered_item(w, probe)
    finally:
        w.close()


def menu_on_left_click(s):
    w = watcher(s)
    try:
        probe = start(s, "--menu-on-left-click")
        probe.expect(event="ready")
        assert registered_item(w, probe).properties()["ItemIsMenu"] is True
    finally:
        w.close()


def a_second_icon_is_an_item_of_its_own(s):
    """A second icon of the same program registers under a name of its own, with the same
    properties; the first keeps its exported menu and its clicks."""
    w = watcher(s)
    try:
        probe = start(s, "--second-tray")
        event = probe.expect(event="second-tray")
        assert event["ok"], event
        probe.expect(event="ready")
        s.wait_until(lambda: len(w.registrations) == 2, what="both icons' registrations")
        # The two register side by side, in either order; each name ends in its icon's number.
        prefix = "org.kde.StatusNotifierItem-%d-" % probe.pid
        services = sorted(service for _, service in w.registrations)
        assert services == [prefix + "1", prefix + "2"], w.registrations
        item, second = (sni.Item(w.connection, service, "/StatusNotifierItem") for service in services)
        assert second.properties()["ToolTip"][2] == item.properties()["ToolTip"][2]
        assert item.menu_path() != "/NO_DBUSMENU" and second.menu_path() == "/NO_DBUSMENU"
        item.activate()
        probe.expect(event="tray", button="left")
    finally:
        w.close()


def tray_that_cannot_be_made(s):
    """A bad image or no session bus: creating the icon fails, setup fails with it."""
    for args, env, reason in [(["--bad-icon"], None, "image"),
                              ([], {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/talvo-e2e"}, "session bus")]:
        probe = start(s, *args, env=env)
        event = probe.expect(event="tray-error")
        assert reason in event["message"], event
        assert probe.wait_exit() != 0, "the program went on without its tray"


if __name__ == "__main__":
    harness.main(item_properties_and_menu, clicks_reach_the_program, tray_changed_after_creation,
                 context_menu_without_dbusmenu,
                 watcher_started_later, menu_on_left_click, a_second_icon_is_an_item_of_its_own,
                 tray_that_cannot_be_made)
