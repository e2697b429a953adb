"""A small notification-area host for the tests: it is the session's
org.kde.StatusNotifierWatcher, records the items that register, and talks to them the
way a panel does (properties, Activate, ContextMenu, com.canonical.dbusmenu)."""

import threading
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"

_WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


_loop_started = threading.Lock()
_loop = None


def _serve_bus():
    """Answers the calls made to our watcher from a thread of its own, as a panel's main
    loop would; the test's own calls are synchronous and need no loop."""
    global _loop
    with _loop_started:
        if _loop is None:
            _loop = GLib.MainLoop()
            threading.Thread(target=_loop.run, daemon=True).start()


def wait_for(predicate, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    return predicate()


class Item:
    """One registered StatusNotifierItem, reached over the bus."""

    def __init__(self, connection, bus_name, path):
        self.connection = connection
        self.bus_name = bus_name
        self.path = path

    def _call(self, path, interface, method, args, reply_type=None):
        reply = self.connection.call_sync(
            self.bus_name, path, interface, method, args,
            GLib.VariantType(reply_type) if reply_type else None,
            Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack() if reply is not None else None

    def record_signals(self):
        """From now on, the signals on the bus (the item and its menu are the only senders
        in a test session) land in self.signals as
        (interface, name), in arrival order."""
        self.signals = []

        def heard(_conn, _sender, _path, interface, name, _params, *_):
            self.signals.append((interface, name))

        self._subscription = self.connection.signal_subscribe(
            None, None, None, None, None, Gio.DBusSignalFlags.NONE, heard, None)

    def properties(self):
        (props,) = self._call(self.path, "org.freedesktop.DBus.Properties", "GetAll",
                              GLib.Variant("(s)", (ITEM_INTERFACE,)), "(a{sv})")
        return props

    def activate(self, x=10, y=10):
        self._call(self.path, ITEM_INTERFACE, "Activate", GLib.Variant("(ii)", (x, y)))

    def secondary_activate(self, x=10, y=10):
        self._call(self.path, ITEM_INTERFACE, "SecondaryActivate", GLib.Variant("(ii)", (x, y)))

    def context_menu(self, x, y):
        self._call(self.path, ITEM_INTERFACE, "ContextMenu", GLib.Variant("(ii)", (x, y)))

    def menu_path(self):
        return self.properties()["Menu"]

    def layout(self):
        """The whole menu as nested dicts: {"id", "props", "children"}."""
        revision, root = self._call(self.menu_path(), MENU_INTERFACE, "GetLayout",
                                    GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")

        def convert(node):
            item_id, props, children = node
            return {"id": item_id, "props": props, "children": [convert(c) for c in children]}

        return convert(root)

    def menu_opened(self):
        """What a panel sends before it shows the menu: AboutToShow and an "opened" event."""
        path = self.menu_path()
        self._call(path, MENU_INTERFACE, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)")
        self._call(path, MENU_INTERFACE, "Event",
                   GLib.Variant("(isvu)", (0, "opened", GLib.Variant("i", 0), 0)))

    def click(self, menu_id):
        self._call(self.menu_path(), MENU_INTERFACE, "Event",
                   GLib.Variant("(isvu)", (menu_id, "clicked", GLib.Variant("i", 0), int(time.time()))))


def find(layout, label):
    """The first menu entry whose label (mnemonic marks removed) is the given text."""
    if layout["props"].get("label", "").replace("__", "\0").replace("_", "").replace("\0", "_") == label:
        return layout
    for child in layout["children"]:
        found = find(child, label)
        if found:
            return found
    return None


def bus_names(bus_address):
    """The names owned on the bus right now."""
    connection = Gio.DBusConnection.new_for_address_sync(
        bus_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        (names,) = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "ListNames", None, GLib.VariantType("(as)"), Gio.DBusCallFlags.NONE,
                                        5000, None).unpack()
        return names
    finally:
        connection.close_sync(None)


class Watcher:
    """Owns org.kde.StatusNotifierWatcher on the session bus and records registrations."""

    def __init__(self, bus_address):
        self.connection = Gio.DBusConnection.new_for_address_sync(
            bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.registrations = []  # (sender, service) in arrival order
        _serve_bus()
        info = Gio.DBusNodeInfo.new_for_xml(_WATCHER_XML)
        self._object_id = self.connection.register_object(
            WATCHER_PATH, info.interfaces[0], self._on_call, self._on_get, None)
        self._owned = None
        self._owner_id = Gio.bus_own_name_on_connection(
            self.connection, WATCHER_NAME, Gio.BusNameOwnerFlags.NONE,
            lambda *_: setattr(self, "_owned", True), lambda *_: setattr(self, "_owned", False))
        if not wait_for(lambda: self._owned is not None, 5) or not self._owned:
            raise RuntimeError("could not own " + WATCHER_NAME)

    def _on_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = params.unpack()
            self.registrations.append((sender, service))
            connection.emit_signal(None, WATCHER_PATH, WATCHER_NAME, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def _on_get(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [s for _, s in self.registrations])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def wait_item(self, timeout=10.0):
        """The first item that registered, as a panel would reach it."""
        if not wait_for(lambda: self.registrations, timeout):
            return None
        sender, service = self.registrations[0]
        if service.startswith("/"):
            return Item(self.connection, sender, service)
        return Item(self.connection, service, "/StatusNotifierItem")

    def close(self):
        """The watcher goes away (its connection closes, as when a panel exits)."""
        Gio.bus_unown_name(self._owner_id)
        self.connection.unregister_object(self._object_id)
        self.connection.close_sync(None)
