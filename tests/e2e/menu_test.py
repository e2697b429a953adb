#!/usr/bin/env python3
"""The application menu bar: its accelerators in every window, check items, disabled
items, predefined editing items acting on the page, and the predefined quit."""

import harness


def report_area(probe, label):
    since = probe.mark()
    assert probe.window(label, "eval", script="reportArea()")["ok"]
    return probe.expect(event="report", label=label, data={"page": "editing"}, since=since)["data"]


def menu_events(probe, since):
    return [(e["id"], e.get("checked")) for e in probe.matching(since=since, event="menu")]


def accelerators_and_checks(s):
    probe = s.start_probe({"label": "one", "title": "Sonde menus", "page": "editing.html"})
    one = s.wait_window(title="Sonde menus")
    probe.expect(event="load", label="one", kind="finished")
    assert probe.op("menu")["ok"]
    # A window opened later shows the same bar.
    assert probe.op("open", window={"label": "two", "title": "Sonde menus 2", "page": "editing.html"})["ok"]
    two = s.wait_window(title="Sonde menus 2")
    probe.expect(event="load", label="two", kind="finished")

    since = probe.mark()
    s.key("ctrl+n", wid=one)
    probe.expect(event="menu", id="probe.new", since=since)
    s.key("ctrl+shift+c", wid=one)
    probe.expect(event="menu", id="probe.check", checked=True, since=since)
    s.key("ctrl+shift+c", wid=two)  # one node, one mark: the other window flips it back
    probe.expect(event="menu", id="probe.check", checked=False, since=since)
    s.key("ctrl+r", wid=two)
    probe.expect(event="menu", id="probe.reload", since=since)
    s.key("ctrl+shift+i", wid=two)
    probe.expect(event="menu", id="probe.inspect", since=since)
    s.key("ctrl+d", wid=two)  # a disabled item
    # Checked by the program, then unchecked by the accelerator.
    assert probe.op("set_checked", checked=True)["ok"]
    later = probe.mark()
    s.key("ctrl+shift+c", wid=one)
    probe.expect(event="menu", id="probe.check", checked=False, since=later)
    s.run(["sleep", "0.5"])
    assert menu_events(probe, since) == [("probe.new", None), ("probe.check", True), ("probe.check", False),
                                         ("probe.reload", None), ("probe.inspect", None),
                                         ("probe.check", False)], menu_events(probe, since)
    # The accelerators took their keys; only the disabled item's reached the page.
    assert report_area(probe, "one")["keys"] == []
    assert report_area(probe, "two")["keys"] == ["ctrl+d"]


def editing_items_act_on_the_page(s):
    probe = s.start_probe({"label": "ed", "title": "Sonde édition", "page": "editing.html"})
    wid = s.wait_window(title="Sonde édition")
    probe.expect(event="load", label="ed", kind="finished")
    assert probe.op("menu")["ok"]
    s.key("ctrl+a", wid=wid)  # Select all
    area = report_area(probe, "ed")
    assert area["selection"] == [0, len("texte initial")], area
    s.key("ctrl+c", wid=wid)  # Copy
    s.wait_until(lambda: s.clipboard() == "texte initial", timeout=10, what="the copied text")
    s.key("End", wid=wid)
    s.type_text("XY", wid=wid)
    assert report_area(probe, "ed")["value"] == "texte initialXY"
    s.key("ctrl+z", wid=wid)  # Undo
    s.wait_until(lambda: report_area(probe, "ed")["value"] != "texte initialXY", timeout=10, what="the undo")
    assert report_area(probe, "ed")["value"] == "texte initial"
    s.key("ctrl+a", "ctrl+x", wid=wid)  # Cut
    assert report_area(probe, "ed")["value"] == ""
    s.key("ctrl+v", "ctrl+v", wid=wid)  # Paste, twice
    assert report_area(probe, "ed")["value"] == "texte initialtexte initial"
    keys = report_area(probe, "ed")["keys"]
    assert not any(k.startswith("ctrl+") for k in keys), keys


def predefined_quit(s):
    probe = s.start_probe({"label": "q", "title": "Sonde quitter", "page": "editing.html"})
    wid = s.wait_window(title="Sonde quitter")
    assert probe.op("menu")["ok"]
    # F10 opens the bar's first menu; Up wraps to its last item, "Quitter".
    s.key("F10", wid=wid)
    s.run(["sleep", "0.5"])
    s.key("Up", "Return")
    assert probe.wait_exit(timeout=15) == 0
    probe.expect(event="exit", code=0)
    assert probe.matching(event="menu") == []


if __name__ == "__main__":
    harness.main(accelerators_and_checks, editing_items_act_on_the_page, predefined_quit)
