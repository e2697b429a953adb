#!/usr/bin/env python3
"""Native message dialogs, answered with keys: with a callback and blocking a task thread,
one button or two with labels of their own; several waiting at once."""

import harness

TWO = ["Oui, continuer", "Non"]
# Keys -> the answer they give: Return takes the focused confirming button, Shift+Tab
# moves to the other one, Escape closes.
ANSWERS = [
    (TWO, ["Return"], True),
    (TWO, ["shift+Tab", "Return"], False),
    (TWO, ["Escape"], False),
    (None, ["Return"], True),
    (None, ["Escape"], False),
]


def answer_dialog(s, probe, mode, n, buttons, keys, want):
    title = "Question %s %d" % (mode, n)
    op_id = 1000 + n + (100 if mode == "blocking" else 0)
    fields = {"id": op_id, "op": "dialog", "mode": mode, "title": title, "message": "Continuer ?", "kind": "info"}
    if buttons:
        fields["buttons"] = buttons
    probe.send(fields)
    wid = s.wait_window(title=title)
    s.stays(lambda: probe.matching(event="reply", id=op_id) == [], 0.3, what="no answer before a key was pressed")
    s.key(*keys, wid=wid)
    reply = probe.expect(event="reply", id=op_id)
    assert reply["ok"] and reply["value"] is want, (keys, buttons, reply)
    # The callback runs on the UI thread; the blocking caller on its task thread.
    assert reply["ui_thread"] is (mode == "callback"), reply
    s.wait_no_window(title=title)


def answers_with_callback(s):
    probe = s.start_probe({"label": "main", "title": "Sonde dialogues"})
    s.wait_window(title="Sonde dialogues")
    for n, (buttons, keys, want) in enumerate(ANSWERS):
        answer_dialog(s, probe, "callback", n, buttons, keys, want)


def answers_blocking(s):
    probe = s.start_probe({"label": "main", "title": "Sonde dialogues"})
    s.wait_window(title="Sonde dialogues")
    for n, (buttons, keys, want) in enumerate(ANSWERS):
        answer_dialog(s, probe, "blocking", n, buttons, keys, want)


def several_wait_at_once(s):
    probe = s.start_probe({"label": "main", "title": "Sonde dialogues"})
    s.wait_window(title="Sonde dialogues")
    probe.send({"id": 1, "op": "dialog", "mode": "blocking", "title": "Premier", "buttons": TWO})
    probe.send({"id": 2, "op": "dialog", "mode": "blocking", "title": "Second", "buttons": TWO})
    probe.send({"id": 3, "op": "dialog", "mode": "callback", "title": "Troisième", "buttons": TWO})
    first = s.wait_window(title="Premier")
    second = s.wait_window(title="Second")
    third = s.wait_window(title="Troisième")
    s.key("Escape", wid=second)
    assert probe.expect(event="reply", id=2)["value"] is False
    s.key("Return", wid=third)
    assert probe.expect(event="reply", id=3)["value"] is True
    assert probe.matching(event="reply", id=1) == []
    s.key("Return", wid=first)
    assert probe.expect(event="reply", id=1)["value"] is True


def unanswered_at_exit(s):
    # A dialog still open when the program ends answers "no", so its waiter is released.
    probe = s.start_probe({"label": "main", "title": "Sonde dialogues"})
    probe.send({"id": 7, "op": "dialog", "mode": "blocking", "title": "Sans réponse", "buttons": TWO})
    s.wait_window(title="Sans réponse")
    assert probe.op("exit", code=5)["ok"]
    assert probe.expect(event="reply", id=7)["value"] is False
    assert probe.wait_exit() == 5


if __name__ == "__main__":
    harness.main(answers_with_callback, answers_blocking, several_wait_at_once, unanswered_at_exit)
