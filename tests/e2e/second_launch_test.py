#!/usr/bin/env python3
"""A second start of the Talvo program with a talvo link, as a user meets it: the sign-in
link of an instance the program does not know asks first, and once confirmed adds the
instance, opens its window and signs its page in; a start that gave up on a frozen program is
not acted on once the program runs again, and the user's retry is, once."""

import json
import os
import secrets
import signal

import harness
import page_inspector
from shell_start_test import state_dir, talvo


def clouds_file(s):
    return os.path.join(state_dir(s), "clouds")


def instance_lines(s, host):
    """The lines of the clouds file that name this host."""
    return [line for line in (harness.read_text(clouds_file(s)) or "").split("\n") if line.endswith("\t" + host)]


def second_start(s, *args):
    done = talvo(s, *args)
    assert done.wait_exit(timeout=20) == 0


def sign_in_link_for_an_unknown_instance(s):
    host = "talvo-e2e.invalid"
    secret = "e2e-" + secrets.token_urlsafe(24)
    app = talvo(s)
    # The principal's window (its title may already name the server its page reported).
    s.wait_until(lambda: s.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo"], check=False).split(),
                 what="the first window")
    second_start(s, "talvo://auth/login?cloud=%s#secret=%s" % (host, secret))
    dialog = s.wait_window(title="Confirmer l\u2019instance")
    # Nothing is added before the user answers.
    assert instance_lines(s, host) == [], harness.read_text(clouds_file(s))
    assert harness.read_text(os.path.join(state_dir(s), "next")) is None
    assert not s.find_windows(title="Talvo \u2014 " + host)

    s.key("Return", wid=dialog)
    s.wait_no_window(title="Confirmer l\u2019instance")
    s.wait_until(lambda: harness.read_text(os.path.join(state_dir(s), "next")) == "2", what="the next file")
    s.wait_until(lambda: instance_lines(s, host) == ["1\t" + host], what="the new instance in the clouds file")
    s.wait_window(title="Talvo \u2014 " + host)
    # Its page loaded and ran the sign-in script: the server cannot be reached, and the
    # script says so through the shell's sign-in dialog.
    s.wait_window(title="Lien de connexion", timeout=60)

    # The secret stays out of every file the program wrote and of its output.
    holding = harness.files_holding(secret, s.config_home, s.data_home)
    assert not holding, "the secret is in %s" % holding
    assert secret not in app.stderr_text()
    assert all(secret not in line for line in app.lines)


def retried_after_a_frozen_program(s):
    host = "talvo-e2e-frozen.invalid"
    link = "talvo://auth/login?cloud=%s#secret=%s" % (host, "e2e-" + secrets.token_urlsafe(24))
    confirm = "Confirmer l\u2019instance"
    app = talvo(s)
    s.wait_until(lambda: s.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo"], check=False).split(),
                 what="the first window")
    # The program stops answering (stopped, as a debugger or a swapped-out machine would):
    # the second start gives up with an error.
    os.kill(app.pid, signal.SIGSTOP)
    try:
        gave_up = talvo(s, link)
        assert gave_up.wait_exit(timeout=30) == 101
        assert "running copy" in gave_up.stderr_text(), gave_up.stderr_text()
    finally:
        os.kill(app.pid, signal.SIGCONT)
    # The user starts it again, and the program, running again, asks once: the start that
    # ended in an error is not acted on too.
    second_start(s, link)
    dialog = s.wait_window(title=confirm)
    s.stays(lambda: len(s.find_windows(title=confirm)) == 1, 4, what="a single confirmation")
    s.key("Escape", wid=dialog)
    s.wait_no_window(title=confirm)
    assert instance_lines(s, host) == [], harness.read_text(clouds_file(s))


def started_with_a_navigation_link(s):
    # The route waits for the principal page: the window first loads the front's own page
    # without a fragment, and the route is set only once that page has loaded. A signed-out
    # front may take the fragment away again without a history entry; the entry that setting
    # the route made stays.
    port = page_inspector.free_port()
    s.start([harness.program("SHELL", "build/*/src/main/talvo"), "talvo://tasks"], env=page_inspector.env(port),
            name="talvo")

    def routed():
        state = page_inspector.evaluate(port, "app://talvo.localhost/index.html",
                                        "JSON.stringify([location.hash, history.length])")
        if state is None:
            return False
        fragment, entries = json.loads(state)
        return fragment == "#tasks" or entries >= 2

    s.wait_until(routed, timeout=30, what="the route of the start-up link in the principal page")


if __name__ == "__main__":
    harness.main(sign_in_link_for_an_unknown_instance, retried_after_a_frozen_program,
                 started_with_a_navigation_link)
