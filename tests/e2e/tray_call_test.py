#!/usr/bin/env python3
"""The Talvo program's tray as a notification-area host sees it, the call window its click
and shortcuts show once the principal page reports a session, and the phone format."""

import importlib.util
import json
import os
import sys

# GObject introspection (python3-gi) comes with the system's Python, which need not be
# the first python3 on the PATH.
if importlib.util.find_spec("gi") is None and os.path.exists("/usr/bin/python3") and \
        os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])

import harness  # noqa: E402
import page_inspector  # noqa: E402
import tray_sni_host as sni  # noqa: E402
from shell_start_test import entry_wm_class  # noqa: E402
from tray_sni_test import entry, watcher  # noqa: E402

FRONT = "app://talvo.localhost/index.html"


def talvo(s, port=None):
    env = page_inspector.env(port) if port else None
    return s.start([harness.program("SHELL", "build/*/src/main/talvo")], env=env, name="talvo")


def main_window(s):
    # Its title may already name the server its page reported.
    wid = s.wait_until(lambda: s.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo"],
                                      check=False).split(), what="the principal window")[0]
    return int(wid)


def in_principal_page(port, expression):
    # The hidden call window shows the same front, under "#call".
    return page_inspector.evaluate_in(port, lambda url: url.startswith(FRONT) and "#call" not in url, expression)


def in_page_wide(port, width, expression):
    """The expression's value in the front page that is `width` pixels wide (None while there
    is none): pages are told apart by their width, since the call page's address loses its
    fragment once loaded."""
    for url, path in page_inspector.targets(port):
        if url.startswith(FRONT):
            found = page_inspector.evaluate_at(port, path, "innerWidth === %d ? [(0, eval)(%s)] : null"
                                               % (width, json.dumps(expression)))
            if found:
                return found[0]
    return None


def page_hashes(port):
    """location.hash of every front page the inspector lists (None for one that does not answer)."""
    return sorted(str(page_inspector.evaluate(port, url, "location.hash"))
                  for url, _ in page_inspector.targets(port) if url.startswith(FRONT))


def other_windows(s, *known):
    """Mapped windows of the program's class besides the known ones."""
    return [w for w in s.find_windows(wm_class=entry_wm_class()) if w not in known]


def report_signed_in(s, port, main):
    """Has the principal page report a signed-in session, as the front does once signed in;
    returns once the shell has taken it in and registered its shortcuts."""
    s.wait_until(lambda: in_principal_page(port, "document.readyState === 'complete'"), timeout=30,
                 what="the principal page loaded")
    # The first synthetic key on a fresh X server announces a new keyboard map, and the
    # shortcut library answers it by dropping and retaking its grabs: a plain key goes
    # through to the page first, while there is no grab to lose.
    s.wait_until(lambda: in_principal_page(
        port, "window.addEventListener('keydown', function () { window.e2eKey = true; }); true"),
        what="the principal page listening for keys")
    s.key("shift", wid=main)
    s.wait_until(lambda: in_principal_page(port, "window.e2eKey === true"), what="a plain key in the page")
    # The principal page reports a session as the front does; the promise settles once
    # the shell has taken it in and registered its shortcuts.
    report = ("window.shellBridge.invoke('set_signed_in', { signedIn: true })"
              ".then(function () { window.e2eSignedIn = true; }); true")
    s.wait_until(lambda: in_principal_page(port, report), timeout=30, what="the principal page to answer")
    s.wait_until(lambda: in_principal_page(port, "window.e2eSignedIn === true"), timeout=30,
                 what="the session report taken in")


def call_window_shown(s, port):
    """Starts the program, has its principal page report a session and shows the call window
    with alt+space: gives the principal window and the call window, 680 × 220 on the screen."""
    talvo(s, port)
    # Retitled once its page has reported its instance: the load that reports signed out
    # is behind it.
    main = s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    report_signed_in(s, port, main)
    s.key("alt+space", wid=main)
    call = s.wait_until(lambda: other_windows(s, main), what="the call window")[0]
    geometry = s.geometry(call)
    assert (geometry["width"], geometry["height"]) == (680, 220), geometry
    return main, call


def tray_menu_and_quit(s):
    w = watcher(s)
    try:
        app = talvo(s)
        main_window(s)
        item = w.wait_item(timeout=30)
        assert item is not None, "the tray never registered with the watcher"
        props = item.properties()
        assert props["ToolTip"][2] == "Talvo", props["ToolTip"]
        layout = item.layout()
        labels = [c["props"].get("label") for c in layout["children"]]
        assert labels == ["Discussion texte", "Discussion vocale", None, "Action du clic", None, "Afficher Talvo",
                          None, "Quitter Talvo"], labels
        marks = [(c["props"].get("label"), c["props"].get("toggle-state")) for c in entry(layout, "Action du clic")
                 ["children"]]
        assert marks == [("Texte", 1), ("Vocal", 0)], marks
        item.menu_opened()
        item.click(entry(layout, "Quitter Talvo")["id"])
        # Its window is still open: quitting from the tray does not wait for it.
        assert app.wait_exit(timeout=30) == 0
    finally:
        w.close()


def signed_in_shortcuts_show_the_call_window(s):
    w = watcher(s)
    try:
        port = page_inspector.free_port()
        main, call = call_window_shown(s, port)
        state = s.xprop(call, "_NET_WM_STATE") or ""
        assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
        # Motif hints: flags, functions, decorations; decorations present and none.
        hints = s.xprop_numbers(call, "_MOTIF_WM_HINTS")
        assert hints[0] & 2 and hints[2] == 0, hints
        s.wait_until(lambda: "#call" in page_hashes(port), what="the call page's fragment")

        s.key("alt+space", wid=call)
        s.wait_until(lambda: not other_windows(s, main), what="the call window hidden again")
        # Pressed from wherever the focus went, as a global shortcut is: shown once more, it
        # stays, the key's own grab being no loss of focus for it, and hides again.
        s.key("alt+space")
        s.wait_until(lambda: other_windows(s, main) == [call], what="the call window shown once more")
        s.stays(lambda: other_windows(s, main) == [call], 1.0, what="the call window staying shown")
        s.key("alt+space")
        s.wait_until(lambda: not other_windows(s, main), what="the call window hidden once more")
        s.stays(lambda: not other_windows(s, main), 1.0, what="the call window staying hidden")
        s.key("ctrl+shift+space", wid=main)
        s.wait_until(lambda: other_windows(s, main) == [call], what="the call window shown again")
        s.wait_until(lambda: "#call/voice" in page_hashes(port), what="the call page in voice mode")
    finally:
        w.close()


def tray_click_shows_the_principal_then_the_call_window(s):
    """The program's own icon clicked in the notification area: signed out, the principal
    window comes back; once the principal page reports a user, the call window shows."""
    w = watcher(s)
    try:
        port = page_inspector.free_port()
        talvo(s, port)
        title = "Talvo \u2014 talvo.app"
        main = s.wait_window(title=title, timeout=30)
        item = w.wait_item(timeout=30)
        assert item is not None, "the tray never registered with the watcher"
        # Closed, the principal window only hides; the click shows it again.
        s.request_close(main)
        s.wait_no_window(title=title)
        item.activate()
        s.wait_until(lambda: s.find_windows(title=title) == [main], what="the principal window shown by the click")
        assert not other_windows(s, main), "the call window shown while signed out"

        report_signed_in(s, port, main)
        item.activate()
        call = s.wait_until(lambda: other_windows(s, main), what="the call window shown by the click")[0]
        geometry = s.geometry(call)
        assert (geometry["width"], geometry["height"]) == (680, 220), geometry
        s.wait_until(lambda: "#call" in page_hashes(port), what="the call page's fragment")
    finally:
        w.close()


def call_window_without_a_bar(s):
    """The call window is a composer of its own: no menu bar, its page the whole 680 × 220,
    and the bar's keys typed into it stay in its page."""
    w = watcher(s)
    try:
        port = page_inspector.free_port()
        main, call = call_window_shown(s, port)
        s.wait_equal(lambda: in_page_wide(port, 680, "[innerWidth, innerHeight]"), [680, 220],
                     what="the call page's size")

        # The principal page notes a reload (its mark gone) and a palette opened for it.
        mark = ("window.e2eMark = true; addEventListener('talvo-palette-open', function () "
                "{ window.e2ePalette = true; }); true")
        s.wait_until(lambda: in_principal_page(port, mark), what="the principal page marked")
        keys = ("window.e2eKeys = []; addEventListener('keydown', function (e) { if (e.ctrlKey && "
                "e.key !== 'Control') e2eKeys.push('ctrl+' + e.key); }, true); true")
        s.wait_until(lambda: in_page_wide(port, 680, keys), what="the call page listening for keys")
        s.key("ctrl+r", "ctrl+k", wid=call)
        # The keys reached the call page: a bar's accelerator would have taken them first.
        s.wait_equal(lambda: in_page_wide(port, 680, "e2eKeys"), ["ctrl+r", "ctrl+k"], what="the keys in the call page")
        assert in_principal_page(port, "[window.e2eMark === true, window.e2ePalette === true]") == [True, False]
        # The same keys in the principal window act there: the accelerators are live.
        s.key("ctrl+k", wid=main)
        s.wait_until(lambda: in_principal_page(port, "window.e2ePalette === true"), what="the palette opened")
    finally:
        w.close()


def phone_format(s):
    port = page_inspector.free_port()
    talvo(s, port)
    main = s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    assert s.geometry(main)["width"] == 1280, s.geometry(main)
    s.wait_equal(lambda: in_page_wide(port, 1280, "innerHeight"), 800, what="the page's first size")
    # The menu bar comes on top of the page's size.
    bar = s.geometry(main)["height"] - 800
    assert bar > 0, s.geometry(main)

    def choose_phone_format():
        # F10 opens "Fichier"; "Affichage" is the fourth menu, "Format téléphone" its second item.
        before = s.viewable_windows()
        s.key("F10", wid=main)
        s.wait_until(lambda: s.viewable_windows() - before, what="the first menu open")
        s.key("Right", "Right", "Right", "Down", "Down", "Return")

    choose_phone_format()
    s.wait_equal(lambda: in_page_wide(port, 420, "innerHeight"), 900, what="the phone size of the page")
    assert (s.geometry(main)["width"], s.geometry(main)["height"]) == (420, 900 + bar), s.geometry(main)
    choose_phone_format()
    s.wait_equal(lambda: in_page_wide(port, 1280, "innerHeight"), 800, what="the saved size back")
    assert s.geometry(main)["height"] == 800 + bar, s.geometry(main)


if __name__ == "__main__":
    harness.main(tray_menu_and_quit, signed_in_shortcuts_show_the_call_window,
                 tray_click_shows_the_principal_then_the_call_window, call_window_without_a_bar, phone_format)
