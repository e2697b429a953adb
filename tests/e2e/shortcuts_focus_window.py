"""An ordinary focused window for the shortcut tests: prints every key it receives as a
JSON line ({"key": "space", "alt": true, ...}); "ready" once it is on screen."""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

TITLE = "talvo-e2e-focus-target"


def on_key(_widget, event):
    print(json.dumps({
        "event": "key",
        "key": Gdk.keyval_name(event.keyval),
        "shift": bool(event.state & Gdk.ModifierType.SHIFT_MASK),
        "control": bool(event.state & Gdk.ModifierType.CONTROL_MASK),
        "alt": bool(event.state & Gdk.ModifierType.MOD1_MASK),
    }), flush=True)
    return True


def main():
    window = Gtk.Window(title=TITLE)
    window.set_default_size(300, 200)
    window.move(400, 300)
    window.connect("key-press-event", on_key)
    window.connect("destroy", Gtk.main_quit)
    window.connect("map-event", lambda *_: print(json.dumps({"event": "ready"}), flush=True) or False)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    sys.exit(main())
