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
    # The disabled item's key reached the page: by then the bar had its chance to act on it.
    s.wait_equal(lambda: report_area(probe, "two")["keys"], ["ctrl+d"], what="the disabled item's key in the page")
    # Checked by the program, then unchecked by the accelerator.
    assert probe.op("set_checked", checked=True)["ok"]
    later = probe.mark()
    s.key("ctrl+shift+c", wid=one)
    probe.expect(event="menu", id="probe.check", checked=False, since=later)
    assert menu_events(probe, since) == [("probe.new", None), ("probe.check", True), ("probe.check", False),
                                         ("probe.reload", None), ("probe.inspect", None),
                                         ("probe.check", False)], menu_events(probe, since)
    # The accelerators took their keys; only the disabled item's reached the page.
    assert report_area(probe, "one")["keys"] == []
    assert report_area(probe, "two")["keys"] == ["ctrl+d"]


def page_size(probe, label):
    since = probe.mark()
    script = "window.shellBridge.invoke('probe.report', {page: 'size', width: innerWidth, height: innerHeight})"
    assert probe.window(label, "eval", script=script)["ok"]
    data = probe.expect(event="report", label=label, data={"page": "size"}, since=since)["data"]
    return data["width"], data["height"]


def sizes(s, probe, label, wid):
    """The window as X has it, the page's own size, and the inner size the program reads."""
    g = s.geometry(wid)
    inner = probe.value(label, "inner_size")
    return (g["width"], g["height"]), page_size(probe, label), (inner["width"], inner["height"])


def a_window_without_a_bar(s):
    """A window made without a menu bar shows none, whether made before or after the bar, and
    the bar's keys reach its page; with a bar or without, the inner size is the page's, the bar
    coming on top of it."""
    page = {"page": "editing.html", "width": 500, "height": 300}
    probe = s.start_probe(dict(page, label="early", title="Sonde sans barre", menu_bar=False))
    early = s.wait_window(title="Sonde sans barre")
    probe.expect(event="load", label="early", kind="finished")
    assert probe.op("menu")["ok"]
    for window in (dict(page, label="late", title="Sonde sans barre 2", menu_bar=False),
                   dict(page, label="barred", title="Sonde avec barre")):
        assert probe.op("open", window=window)["ok"]
        probe.expect(event="load", label=window["label"], kind="finished")
    late = s.wait_window(title="Sonde sans barre 2")
    barred = s.wait_window(title="Sonde avec barre")

    for label, wid in (("early", early), ("late", late)):
        s.wait_equal(lambda: sizes(s, probe, label, wid), ((500, 300), (500, 300), (500, 300)),
                     what="the page filling window " + label)
    s.wait_until(lambda: page_size(probe, "barred") == (500, 300), what="the barred window's page")
    window, _, inner = sizes(s, probe, "barred", barred)
    bar = window[1] - 300
    assert window[0] == 500 and bar > 0 and inner == (500, 300), (window, inner)

    since = probe.mark()
    s.key("ctrl+r", "ctrl+n", wid=early)
    s.key("ctrl+r", wid=late)
    # The keys reached the pages: a bar's accelerators would have taken them first.
    s.wait_equal(lambda: report_area(probe, "early")["keys"], ["ctrl+r", "ctrl+n"], what="the keys in the page")
    s.wait_equal(lambda: report_area(probe, "late")["keys"], ["ctrl+r"], what="the key in the later page")
    assert menu_events(probe, since) == [], menu_events(probe, since)
    s.key("ctrl+r", wid=barred)
    probe.expect(event="menu", id="probe.reload", since=since)
    assert report_area(probe, "barred")["keys"] == []

    # Set, the inner size is the page's too, and so is the size the resize reports.
    since = probe.mark()
    assert probe.op("window", label="barred", call="set_inner_size", args={"width": 520, "height": 310})["ok"]
    probe.expect(event="window", label="barred", kind="resized", size={"width": 520, "height": 310}, since=since)
    s.wait_equal(lambda: sizes(s, probe, "barred", barred), ((520, 310 + bar), (520, 310), (520, 310)),
                 what="the new size below the bar")


def editing_items_act_on_the_page(s):
    probe = s.start_probe({"label": "ed", "title": "Sonde édition", "page": "editing.html"})
    wid = s.wait_window(title="Sonde édition")
    probe.expect(event="load", label="ed", kind="finished")
    assert probe.op("menu")["ok"]
    def value():
        return report_area(probe, "ed")["value"]

    s.key("ctrl+a", wid=wid)  # Select all
    s.wait_equal(lambda: report_area(probe, "ed")["selection"], [0, len("texte initial")], what="the selection")
    s.key("ctrl+c", wid=wid)  # Copy
    s.wait_equal(s.clipboard, "texte initial", what="the copied text")
    s.key("End", wid=wid)
    s.wait_equal(lambda: report_area(probe, "ed")["selection"], [len("texte initial")] * 2, what="the caret at the end")
    s.type_text("XY", wid=wid)
    s.wait_equal(value, "texte initialXY", what="the typed text")
    s.key("ctrl+z", wid=wid)  # Undo
    s.wait_equal(value, "texte initial", what="the undo")
    s.key("ctrl+a", "ctrl+x", wid=wid)  # Cut
    s.wait_equal(value, "", what="the cut")
    s.key("ctrl+v", "ctrl+v", wid=wid)  # Paste, twice
    s.wait_equal(value, "texte initialtexte initial", what="the pasted text")
    keys = report_area(probe, "ed")["keys"]
    assert not any(k.startswith("ctrl+") for k in keys), keys


def predefined_quit(s):
    probe = s.start_probe({"label": "q", "title": "Sonde quitter", "page": "editing.html"})
    wid = s.wait_window(title="Sonde quitter")
    assert probe.op("menu")["ok"]
    # F10 opens the bar's first menu; Up wraps to its last item, "Quitter".
    before = s.viewable_windows()
    s.key("F10", wid=wid)
    s.wait_until(lambda: s.viewable_windows() - before, what="the first menu open")
    s.key("Up", "Return")
    assert probe.wait_exit(timeout=15) == 0
    probe.expect(event="exit", code=0)
    assert probe.matching(event="menu") == []


def keys_piling_up_into_a_submenu(s):
    probe = s.start_probe({"label": "k", "title": "Sonde touches", "page": "editing.html"})
    wid = s.wait_window(title="Sonde touches")
    probe.expect(event="load", label="k", kind="finished")
    assert probe.op("menu")["ok"]
    before = s.viewable_windows()
    s.key("F10", wid=wid)
    s.wait_until(lambda: s.viewable_windows() - before, what="the first menu open")
    # While the UI thread is busy, the keys to "Affichage" > "Zoom" > "Taille" > "Réduire" all arrive:
    # it then meets them back to back, a submenu opened and walked before any idle ran.
    since = probe.mark()
    stall = probe.begin_op("stall", ms=1500)
    probe.expect(event="stalling", since=since)
    s.run(["xdotool", "key", "--delay", "0", "Right", "Right", "Up", "Right", "Down", "Right", "Return"])
    probe.expect(event="reply", id=stall, since=since)
    probe.expect(event="menu", id="probe.zoom_out", since=since)
    assert [e["id"] for e in probe.matching(since=since, event="menu")] == ["probe.zoom_out"]


if __name__ == "__main__":
    harness.main(accelerators_and_checks, a_window_without_a_bar, editing_items_act_on_the_page, predefined_quit,
                 keys_piling_up_into_a_submenu)
