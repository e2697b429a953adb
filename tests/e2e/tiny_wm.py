#!/usr/bin/env python3
"""A very small EWMH window manager for the e2e tests, so that a window's maximized state
can be seen under Xvfb (which has no window manager of its own). It maps and configures
windows as they ask, and carries out _NET_WM_STATE requests for the two maximized states:
a maximized window covers the screen and has the states in its _NET_WM_STATE property, as a
real window manager does. Nothing else: no frames, no focus policy, no moves of its own
(so toolkits emulate window drags themselves). Prints {"event": "ready"} once it manages
the screen; run as `tiny_wm.py` under the session's DISPLAY."""

import ctypes
import ctypes.util
import json
import sys

SUBSTRUCTURE_NOTIFY = 1 << 19
SUBSTRUCTURE_REDIRECT = 1 << 20
MAP_REQUEST, CONFIGURE_REQUEST, CLIENT_MESSAGE = 20, 23, 33
XA_ATOM, XA_WINDOW = 4, 33
PROP_MODE_REPLACE = 0
REMOVE, ADD, TOGGLE = 0, 1, 2


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map_request", MapRequest), ("configure_request", ConfigureRequest),
                ("client_message", ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_long * 32)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def main():
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + \
        [ctypes.c_ulong] * 2
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_void_p]
    x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]

    dpy = x.XOpenDisplay(None)
    if not dpy:
        sys.exit("tiny_wm: cannot open the display")
    # Windows that went away while we handled them are no reason to stop.
    ignore_errors = ERROR_HANDLER(lambda d, e: 0)
    x.XSetErrorHandler(ignore_errors)
    root = x.XDefaultRootWindow(dpy)
    atom = lambda name: x.XInternAtom(dpy, name.encode(), 0)
    net_wm_state = atom("_NET_WM_STATE")
    maximized = [atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")]

    def set_atoms(window, prop, values, kind=XA_ATOM):
        data = (ctypes.c_ulong * max(len(values), 1))(*values)
        x.XChangeProperty(dpy, window, prop, kind, 32, PROP_MODE_REPLACE, data, len(values))

    x.XSelectInput(dpy, root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
    check = x.XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0)
    set_atoms(root, atom("_NET_SUPPORTING_WM_CHECK"), [check], XA_WINDOW)
    set_atoms(check, atom("_NET_SUPPORTING_WM_CHECK"), [check], XA_WINDOW)
    name = b"tiny_wm"
    x.XChangeProperty(dpy, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PROP_MODE_REPLACE, name, len(name))
    set_atoms(root, atom("_NET_SUPPORTED"), [atom("_NET_SUPPORTING_WM_CHECK"), net_wm_state] + maximized)
    x.XSync(dpy, 0)
    print(json.dumps({"event": "ready"}), flush=True)

    states = {}    # window -> set of state atoms
    restore = {}   # window -> (x, y, width, height) before it was maximized
    event = XEvent()
    while True:
        x.XNextEvent(dpy, ctypes.byref(event))
        if event.type == MAP_REQUEST:
            x.XMapWindow(dpy, event.map_request.window)
        elif event.type == CONFIGURE_REQUEST:
            r = event.configure_request
            changes = WindowChanges(r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail)
            x.XConfigureWindow(dpy, r.window, r.value_mask & 0x7F, ctypes.byref(changes))
        elif event.type == CLIENT_MESSAGE and event.client_message.message_type == net_wm_state:
            m = event.client_message
            window, action = m.window, m.data[0]
            have = states.setdefault(window, set())
            for state in (m.data[1], m.data[2]):
                if state not in maximized:
                    continue
                if action == ADD or (action == TOGGLE and state not in have):
                    have.add(state)
                else:
                    have.discard(state)
            full = all(s in have for s in maximized)
            if full and window not in restore:
                attrs = WindowAttributes()
                x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
                restore[window] = (attrs.x, attrs.y, attrs.width, attrs.height)
                x.XMoveResizeWindow(dpy, window, 0, 0, x.XDisplayWidth(dpy, 0), x.XDisplayHeight(dpy, 0))
            elif not full and window in restore:
                x.XMoveResizeWindow(dpy, window, *restore.pop(window))
            set_atoms(window, net_wm_state, sorted(have))
        x.XFlush(dpy)


if __name__ == "__main__":
    main()
