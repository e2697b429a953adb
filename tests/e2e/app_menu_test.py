#!/usr/bin/env python3
"""The Talvo program's menu bar: its texts as the accessibility bus reads them, and, driven
from the keyboard as a user does, the tasks page, the page's address on the clipboard, new
instance windows and forgetting an instance."""

import json
import os

import harness
import page_inspector
from shell_start_test import entry_wm_class, state_dir, talvo
from tray_call_test import in_principal_page


def open_menu(s, wid, rights):
    """Opens the bar's menu that is `rights` to the right of "Fichier"."""
    before = s.viewable_windows()
    s.key("F10", wid=wid)
    s.wait_until(lambda: s.viewable_windows() - before, what="the first menu open")
    if rights:
        s.key(*["Right"] * rights)


INSTANCES = 4  # Fichier, Aller, Édition, Affichage, Instances


A11Y_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_tree.py")

BAR = [
    ["Fichier", ["Quitter Talvo"]],
    ["Aller", ["Nouveau chat", "Rechercher", "T\u00e2ches"]],
    ["\u00c9dition", ["Annuler", "R\u00e9tablir", None, "Couper", "Copier", "Coller", "Tout s\u00e9lectionner", None,
                      "Copier l\u2019URL de la page"]],
    ["Affichage", ["Actualiser la page", None, "Format t\u00e9l\u00e9phone", None, "Plein \u00e9cran", None,
                   "Console d\u00e9veloppeur"]],
    ["Instances", ["talvo.app", None, "Nouvelle fen\u00eatre", None,
                   ["Configurer les instances", [["Instance principale", ["talvo.app"]], None,
                                                 ["Oublier une instance", ["Aucune instance \u00e0 oublier"]]]]]],
    ["Aide", ["\u00c0 propos de Talvo"]],
]


def bar_texts(s):
    # The bar as assistive technologies read it, over an accessibility bus of this case's own.
    a11y = s.accessibility_env()
    app = s.start([harness.program("SHELL", "build/*/src/main/talvo")], env=a11y, name="talvo")
    s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"

    def tree():
        try:
            return json.loads(s.run([python, A11Y_TREE, str(app.pid)], env=a11y, timeout=60) or "null")
        except AssertionError as failed:  # the reader itself failed: its reason goes in the message
            return str(failed)[-400:]

    s.wait_equal(tree, BAR, timeout=30, what="the menu bar's texts")


def tasks_and_page_address(s):
    port = page_inspector.free_port()
    s.start([harness.program("SHELL", "build/*/src/main/talvo")], env=page_inspector.env(port), name="talvo")
    main = s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    s.wait_until(lambda: in_principal_page(port, "document.readyState === 'complete'"), timeout=30,
                 what="the principal page loaded")
    s.key("ctrl+t", wid=main)
    s.wait_equal(lambda: in_principal_page(port, "location.hash"), "#tasks", what="the page's hash")
    s.key("ctrl+shift+c", wid=main)
    s.wait_equal(s.clipboard, "https://talvo.app/#tasks", what="the page's address on the clipboard")


def new_windows_take_the_next_indexes(s):
    talvo(s)
    main = s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    windows = lambda: s.find_windows(wm_class=entry_wm_class())  # noqa: E731
    for count in (2, 3):
        # "Nouvelle fenêtre" is the item above "Configurer les instances", the last one.
        open_menu(s, main, INSTANCES)
        s.key("Up", "Up", "Return")
        s.wait_until(lambda: len(windows()) == count, timeout=30, what="%d instance windows" % count)
        # Its page reports its instance, and that rebuilds the bar of every window, an open
        # menu too: the next choice waits for that report (the window's new title).
        s.wait_until(lambda: all(s.window_title(w) == "Talvo \u2014 talvo.app" for w in windows()), timeout=30,
                     what="the new window named after its instance")
    s.wait_equal(lambda: harness.read_text(os.path.join(state_dir(s), "next")), "3", what="the next index")


def forget_closes_and_rewrites_clouds(s):
    os.makedirs(state_dir(s))
    clouds = os.path.join(state_dir(s), "clouds")
    with open(clouds, "w") as f:
        f.write("0\ttalvo.app\n1\tforget.example\n")
    talvo(s)
    main = s.wait_window(title="Talvo \u2014 talvo.app", timeout=30)
    # The second item of "Instances" opens instance 1.
    open_menu(s, main, INSTANCES)
    s.key("Down", "Down", "Return")
    s.wait_window(title="Talvo \u2014 forget.example", timeout=30)
    # "Configurer les instances" > "Oublier une instance" > its only entry.
    open_menu(s, main, INSTANCES)
    s.key("Up", "Right", "Down", "Right", "Return")
    dialog = s.wait_window(title="Oublier forget.example ?")
    s.key("Return", wid=dialog)
    s.wait_no_window(title="Talvo \u2014 forget.example")
    s.wait_equal(lambda: harness.read_text(clouds), "0\ttalvo.app\n", what="the rewritten clouds file")


if __name__ == "__main__":
    harness.main(bar_texts, tasks_and_page_address, new_windows_take_the_next_indexes, forget_closes_and_rewrites_clouds)
