#!/usr/bin/env python3
"""The framework's page API in the real program, under the shell's page permissions: an
event one window's page emits reaches another window's page; a page reads its window's
size, scale and monitors as X reports them; a page makes an image from PNG bytes and reads
its size back; a page's tray icons reach the notification area and go with the page; a
page's menu becomes its window's own bar while the other windows keep the application's."""

import importlib.util
import json
import os
import re
import struct
import sys

# GObject introspection (python3-gi), for the test's notification-area host, comes with the
# system's Python, which need not be the first python3 on the PATH.
if importlib.util.find_spec("gi") is None and os.path.exists("/usr/bin/python3") and \
        os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])

import harness  # noqa: E402
import tray_sni_host as sni  # noqa: E402
from navigation_test import shell_pages  # noqa: E402

LOCAL = "app://talvo.localhost/"


def api_windows(s, *windows, env=None):
    probe = shell_pages(s, *windows, env=env)
    for w in windows:
        probe.expect(event="report", label=w["label"], data={"page": "api", "tag": "listening"}, timeout=30)
    return probe


def api(probe, label, tag, cmd, args=None):
    """Runs one command from the page; gives its reported outcome."""
    since = probe.mark()
    script = "window.api(%s, %s, %s);" % tuple(json.dumps(v) for v in (tag, cmd, args or {}))
    assert probe.op("eval", label=label, script=script)["ok"]
    return probe.expect(event="report", label=label, data={"page": "api", "tag": tag}, since=since)["data"]


def an_event_reaches_another_windows_page(s):
    probe = api_windows(s, {"label": "main", "page": "page-api.html", "title": "Sonde API 0"},
                        {"label": "cloud-2", "page": "page-api.html", "title": "Sonde API 2"})
    since = probe.mark()
    sent = api(probe, "main", "to", "host:event.emit_to",
               {"target": "cloud-2", "event": "greeting", "payload": {"text": "bonjour — é"}})
    assert sent["ok"], sent
    heard = probe.expect(event="report", label="cloud-2", data={"page": "api", "tag": "heard"}, since=since)
    assert heard["data"]["payload"] == {"text": "bonjour — é"}, heard
    # To all: both pages hear it, the sender's too.
    since = probe.mark()
    assert api(probe, "cloud-2", "all", "host:event.emit", {"event": "greeting", "payload": 2})["ok"]
    for label in ("main", "cloud-2"):
        probe.expect(event="report", label=label, data={"page": "api", "tag": "heard", "payload": 2}, since=since)
    # The first event went to cloud-2 only.
    assert [e for e in probe.matching(event="report", label="main", data={"tag": "heard"})
            if e["data"]["payload"] != 2] == []


def a_page_reads_its_window_and_the_screen_as_x_does(s):
    probe = api_windows(s, {"label": "call", "page": "page-api.html", "title": "Sonde API écran",
                            "width": 640, "height": 360})
    wid = s.wait_window(title="Sonde API écran")
    s.wait_until(lambda: s.geometry(wid)["map_state"] == "IsViewable", what="the window on the screen")
    root = s.run(["xwininfo", "-root"])
    screen = {k: int(re.search(label + r":\s+(\d+)", root).group(1)) for k, label in (("width", "Width"),
                                                                                        ("height", "Height"))}

    def matches_x():
        geometry = s.geometry(wid)
        size = api(probe, "call", "size", "host:window.inner_size")["value"]
        return size == {"width": geometry["width"], "height": geometry["height"]}
    s.wait_until(matches_x, what="the page's window size equal to X's")
    assert api(probe, "call", "scale", "host:window.scale_factor")["value"] == 1
    monitors = api(probe, "call", "monitors", "host:window.available_monitors")["value"]
    assert [m["size"] for m in monitors] == [screen], (monitors, screen)
    assert monitors[0]["position"] == {"x": 0, "y": 0} and monitors[0]["scale_factor"] == 1, monitors
    current = api(probe, "call", "current", "host:window.current_monitor")["value"]
    assert current["size"] == screen, current
    position = api(probe, "call", "position", "host:window.inner_position")["value"]
    geometry = s.geometry(wid)
    assert position == {"x": geometry["x"], "y": geometry["y"]}, (position, geometry)
    # A change of the window is still refused by name.
    refused = api(probe, "call", "resize", "host:window.set_size", {"width": 10, "height": 10})
    assert refused == {"page": "api", "tag": "resize", "ok": False,
                       "error": "command host:window.set_size not allowed"}, refused


def a_page_makes_an_image_from_png_bytes(s):
    probe = api_windows(s, {"label": "main", "page": "page-api.html", "title": "Sonde API image"})
    since = probe.mark()
    assert probe.op("eval", label="main", script="window.pngSize('png', 37, 23);")["ok"]
    made = probe.expect(event="report", label="main", data={"page": "api", "tag": "png"}, since=since)["data"]
    assert made == {"page": "api", "tag": "png", "ok": True, "value": {"width": 37, "height": 23}}, made


def a_pages_tray_icons_reach_the_notification_area_and_go_with_the_page(s):
    address = s.env.get("DBUS_SESSION_BUS_ADDRESS")
    if not address:
        harness.skip("no D-Bus session bus")
    watcher = sni.Watcher(address)
    probe = api_windows(s, {"label": "main", "page": "page-api.html", "title": "Sonde API tray"})

    def value(tag, cmd, args):
        answer = api(probe, "main", tag, cmd, args)
        assert answer["ok"], answer
        return answer["value"]
    image = value("image", "host:image.new", {"rgba": [200, 40, 40, 255] * 4, "width": 2, "height": 2})["rid"]
    hello = value("item", "host:menu.item_new", {"kind": "item", "id": "hello", "text": "&Bonjour", "icon": image})["rid"]
    menu = value("menu", "host:menu.new", {"items": [hello]})["rid"]
    value("tray", "host:tray.new", {"id": "page", "icon": image, "menu": menu, "tooltip": "Icône de page"})

    item = watcher.wait_item()
    assert item is not None, "the page's tray never registered"
    s.wait_until(lambda: item.properties()["ToolTip"][2] == "Icône de page", what="the page's tooltip")
    assert item.properties()["IconPixmap"][0][:2] == (2, 2), item.properties()["IconPixmap"]
    s.wait_until(lambda: sni.find(item.layout(), "Bonjour"), what="the page's item in the tray menu")
    # The item's icon goes as a PNG file's bytes: its header says 2 × 2.
    png = bytes(sni.find(item.layout(), "Bonjour")["props"].get("icon-data", b""))
    assert png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (2, 2), png[:32]
    # A change to the item shows in the host's menu.
    value("text", "host:menu.set_text", {"rid": hello, "text": "&Salut"})
    s.wait_until(lambda: sni.find(item.layout(), "Salut"), what="the changed item in the tray menu")

    # A second icon of the page is an item of its own.
    value("second", "host:tray.new", {"id": "autre", "icon": image, "title": "Autre icône"})
    s.wait_until(lambda: len(watcher.registrations) == 2, what="the second icon's registration")
    _, service = watcher.registrations[1]
    second = sni.Item(watcher.connection, service, "/StatusNotifierItem")
    assert service != item.bus_name, watcher.registrations
    assert second.properties()["Title"] == "Autre icône", second.properties()

    # Hidden, an icon leaves the bus; the page's reload takes the other with it.
    value("hide", "host:tray.set_visible", {"rid": value("find", "host:tray.get_by_id", {"id": "autre"})["rid"],
                                            "visible": False})
    s.wait_until(lambda: service not in sni.bus_names(address), what="the hidden icon off the bus")
    assert item.bus_name in sni.bus_names(address)
    since = probe.mark()
    assert probe.op("eval", label="main", script="location.reload();")["ok"]
    probe.expect(event="report", label="main", data={"page": "api", "tag": "listening"}, since=since, timeout=30)
    s.wait_until(lambda: item.bus_name not in sni.bus_names(address), what="the page's icon gone with the page")
    watcher.close()


def shown_at(s, x, y):
    """The mapped top-level windows whose corner is at x,y."""
    found = []
    for line in s.run(["xwininfo", "-root", "-children"]).splitlines():
        m = re.match(r"\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", line)
        if m and (int(m.group(4)), int(m.group(5))) == (x, y):
            if s.geometry(int(m.group(1), 16))["map_state"] == "IsViewable":
                found.append(m.group(1))
    return found


def a_pages_pop_up_menu_shows_where_the_page_asked(s):
    probe = api_windows(s, {"label": "main", "page": "page-api.html", "title": "Sonde API popup",
                            "width": 600, "height": 400})
    wid = s.wait_window(title="Sonde API popup")
    s.wait_until(lambda: s.geometry(wid)["map_state"] == "IsViewable", what="the window on the screen")
    s.focus(wid)

    def value(tag, cmd, args=None):
        answer = api(probe, "main", tag, cmd, args)
        assert answer["ok"], answer
        return answer["value"]
    item = value("item", "host:menu.item_new", {"kind": "item", "id": "copy", "text": "&Copier"})["rid"]
    menu = value("menu", "host:menu.new", {"items": [item]})["rid"]
    view = value("view", "host:webview.position")
    window = s.geometry(wid)
    x, y = window["x"] + view["x"] + 30, window["y"] + view["y"] + 40
    assert shown_at(s, x, y) == []
    value("popup", "host:menu.popup", {"rid": menu, "at": {"x": 30, "y": 40}})
    s.wait_until(lambda: shown_at(s, x, y), what="the pop-up menu at the page's point")


A11Y_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_tree.py")


def a_pages_window_menu_is_its_windows_own_bar(s):
    # The bars as assistive technologies read them, over an accessibility bus of this case's own.
    a11y = s.accessibility_env()
    probe = api_windows(s, {"label": "main", "page": "page-api.html", "title": "Sonde barre propre"},
                        {"label": "cloud-2", "page": "page-api.html", "title": "Sonde barre commune"}, env=a11y)

    def value(label, tag, cmd, args=None):
        answer = api(probe, label, tag, cmd, args)
        assert answer["ok"], answer
        return answer["value"]

    def bars():
        out = s.run(["/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3", A11Y_TREE,
                     "--windows", str(probe.pid)], env=a11y, timeout=60)
        return json.loads(out or "null")

    # The application's bar, from one page; then the other page's own bar for its window.
    common = value("cloud-2", "common", "host:menu.item_new", {"kind": "item", "id": "c", "text": "&Commun"})["rid"]
    shared = value("cloud-2", "shared", "host:menu.item_new", {"kind": "submenu", "text": "&Application",
                                                               "items": [common]})["rid"]
    value("cloud-2", "app", "host:menu.set_as_app_menu",
          {"rid": value("cloud-2", "bar", "host:menu.new", {"items": [shared]})["rid"]})
    image = value("main", "image", "host:image.new", {"rgba": [30, 120, 200, 255] * 4, "width": 2, "height": 2})["rid"]
    mine = value("main", "mine", "host:menu.item_new", {"kind": "item", "id": "o", "text": "&Ouvrir", "icon": image})
    own = value("main", "own", "host:menu.item_new", {"kind": "submenu", "text": "&Propre", "items": [mine["rid"]]})
    value("main", "window", "host:menu.set_as_window_menu",
          {"rid": value("main", "bar", "host:menu.new", {"items": [own["rid"]]})["rid"]})
    s.wait_equal(bars, {"Sonde barre propre": [["Propre", ["Ouvrir"]]],
                        "Sonde barre commune": [["Application", ["Commun"]]]}, timeout=30, what="each window's bar")
    # The application's bar installed anew (its item renamed): the window's own bar stays.
    value("cloud-2", "rename", "host:menu.set_text", {"rid": common, "text": "&Partag\u00e9"})
    application = [["Application", ["Partag\u00e9"]]]
    s.wait_equal(bars, {"Sonde barre propre": [["Propre", ["Ouvrir"]]], "Sonde barre commune": application},
                 timeout=30, what="the application's bar changed, the window's own kept")
    # Its page gone, the window shows the application's bar again.
    since = probe.mark()
    assert probe.op("eval", label="main", script="location.reload();")["ok"]
    probe.expect(event="report", label="main", data={"page": "api", "tag": "listening"}, since=since, timeout=30)
    s.wait_equal(bars, {"Sonde barre propre": application, "Sonde barre commune": application}, timeout=30,
                 what="the application's bar back in the page's window")


if __name__ == "__main__":
    harness.main(an_event_reaches_another_windows_page, a_page_reads_its_window_and_the_screen_as_x_does,
                 a_page_makes_an_image_from_png_bytes,
                 a_pages_tray_icons_reach_the_notification_area_and_go_with_the_page,
                 a_pages_pop_up_menu_shows_where_the_page_asked, a_pages_window_menu_is_its_windows_own_bar)
