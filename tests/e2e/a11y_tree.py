#!/usr/bin/env python3
"""Prints, as JSON, the menu bar of the program with the given process id as the
accessibility bus shows it: [[menu name, [item names (submenus as [name, [...]])]], ...];
null while the program or its bar is not there yet. With --windows: each window's bar,
{window name: bar (null: none)}."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def find_role(node, role, depth=0):
    if node.get_role() == role:
        return node
    if depth > 12:
        return None
    for child in children(node):
        found = find_role(child, role, depth + 1)
        if found:
            return found
    return None


def items(node):
    out = []
    for child in children(node):
        role = child.get_role()
        if role == Atspi.Role.SEPARATOR:
            out.append(None)
        elif role == Atspi.Role.MENU:
            out.append([child.get_name(), items(child)])
        else:
            out.append(child.get_name())
    return out


def bar(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is None or app.get_process_id() != pid:
            continue
        found = find_role(app, Atspi.Role.MENU_BAR)
        if found:
            return [[menu.get_name(), items(menu)] for menu in children(found)]
    return None


def window_bars(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is None or app.get_process_id() != pid:
            continue
        bars = {}
        for window in children(app):
            found = find_role(window, Atspi.Role.MENU_BAR)
            bars[window.get_name()] = [[menu.get_name(), items(menu)] for menu in children(found)] if found else None
        return bars
    return None


if __name__ == "__main__":
    if sys.argv[1] == "--windows":
        print(json.dumps(window_bars(int(sys.argv[2]))))
    else:
        print(json.dumps(bar(int(sys.argv[1]))))
