#!/usr/bin/env python3
"""The Talvo program meets state files it cannot use: it starts as if they were absent, and
the first write keeps what they held beside them, saying so once; the temporaries that killed
writes leave are gone after the next start."""

import os
import re

import harness
import page_inspector
from shell_start_test import FRONT, principal_window, state_dir

# The user's list, one byte away from UTF-8.
UNUSABLE_LIST = b"1\tacme.example\n4\tbeta.example\n7\tcaf\xe9.example\n"
KEPT_NAME = re.compile(r"^clouds\.unreadable-\d{4}-\d\d-\d\d$")


def talvo(s, env=None):
    return s.start([harness.program("SHELL", "build/*/src/main/talvo")], env=env, name="talvo")


def kept_aside_lines(app):
    return [line for line in app.stderr_text().splitlines() if "state file" in line]


def unusable_list_is_kept_beside_the_new_one(s):
    os.makedirs(state_dir(s))
    clouds = os.path.join(state_dir(s), "clouds")
    with open(clouds, "wb") as f:
        f.write(UNUSABLE_LIST)
    port = page_inspector.free_port()
    app = talvo(s, env=page_inspector.env(port))
    principal_window(s, timeout=60)
    # Counted as absent: the page reports the front's fallback instance, which becomes the list.
    s.wait_until(lambda: harness.read_bytes(clouds) == b"0\ttalvo.app\n", timeout=60, what="the new list")
    # Both pages have loaded and reported their server: every write of this start is done.
    s.wait_until(lambda: sorted(page_inspector.evaluate_all(port, FRONT, "document.readyState")) ==
                 ["complete", "complete"], timeout=60, what="the principal and call pages loaded")
    kept = [name for name in os.listdir(state_dir(s)) if name != "clouds"]
    assert len(kept) == 1 and KEPT_NAME.match(kept[0]), os.listdir(state_dir(s))
    assert harness.read_bytes(os.path.join(state_dir(s), kept[0])) == UNUSABLE_LIST
    said = s.wait_until(lambda: kept_aside_lines(app), what="the program to say where the old list is")
    assert len(said) == 1 and clouds in said[0] and kept[0] in said[0], app.stderr_text()
    s.stays(lambda: len(kept_aside_lines(app)) == 1 and len(os.listdir(state_dir(s))) == 2, 2,
            what="one kept file, said once")
    assert app.running()


def killed_writes_leave_nothing_after_a_start(s):
    os.makedirs(state_dir(s))
    with open(os.path.join(state_dir(s), "clouds"), "w") as f:
        f.write("0\ttalvo.app\n")
    stale = [".clouds.Ab12Cd", ".call-mode.x9Y8z7", ".next.QQQQQQ"]
    for name in stale:
        with open(os.path.join(state_dir(s), name), "w") as f:
            f.write("half")
    # Not a name the program makes: left alone.
    with open(os.path.join(state_dir(s), ".clouds.notes"), "w") as f:
        f.write("the user's")
    app = talvo(s)
    s.wait_until(lambda: not any(os.path.exists(os.path.join(state_dir(s), n)) for n in stale),
                 timeout=60, what="the stale temporaries removed")
    principal_window(s, timeout=60)
    assert sorted(os.listdir(state_dir(s))) == [".clouds.notes", "clouds"], os.listdir(state_dir(s))
    assert app.running()


if __name__ == "__main__":
    harness.main(unusable_list_is_kept_beside_the_new_one, killed_writes_leave_nothing_after_a_start)
