#!/usr/bin/env python3
"""A second start of the Talvo program with a talvo link, as a user meets it: the sign-in
link of an instance the program does not know asks first, and once confirmed adds the
instance, opens its window and signs its page in."""

import os
import secrets

import harness
import page_inspector
from shell_start_test import state_dir, talvo


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def second_start(s, *args):
    done = talvo(s, *args)
    assert done.wait_exit(timeout=20) == 0


def sign_in_link_for_an_unknown_instance(s):
    host = "talvo-e2e.invalid"
    secret = "e2e-" + secrets.token_urlsafe(24)
    app = talvo(s)
    s.wait_window(title="Talvo")
    second_start(s, "talvo://auth/login?cloud=%s#secret=%s" % (host, secret))
    dialog = s.wait_window(title="Confirmer l\u2019instance")
    # Nothing is added before the user answers.
    assert not os.path.exists(state_dir(s)), os.listdir(state_dir(s))
    assert not s.find_windows(title="Talvo \u2014 " + host)

    s.key("Return", wid=dialog)
    s.wait_no_window(title="Confirmer l\u2019instance")
    s.wait_until(lambda: read(os.path.join(state_dir(s), "next")) == "2", what="the next file")
    s.wait_until(lambda: read(os.path.join(state_dir(s), "clouds")) == "1\t%s\n" % host, what="the clouds file")
    s.wait_window(title="Talvo \u2014 " + host)
    # Its page loaded and ran the sign-in script: the server cannot be reached, and the
    # script says so through the shell's sign-in dialog.
    s.wait_window(title="Lien de connexion", timeout=60)

    # The secret stays out of every file the program wrote and of its output.
    for root in (s.config_home, s.data_home):
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    assert secret.encode() not in f.read(), path
    assert secret not in app.stderr_text()
    assert all(secret not in line for line in app.lines)


def started_with_a_navigation_link(s):
    # The route waits for the principal page: the window first loads the front's own page,
    # and only once that has loaded does its address carry the link's route.
    port = page_inspector.free_port()
    s.start([harness.program("SHELL", "build/*/src/main/talvo"), "talvo://tasks"], env=page_inspector.env(port),
            name="talvo")
    s.wait_window(title="Talvo")
    href = s.wait_until(lambda: page_inspector.evaluate(port, "app://talvo.localhost/", "location.href"),
                        timeout=30, what="the principal page's address")
    s.wait_until(lambda: page_inspector.evaluate(port, "app://talvo.localhost/", "location.hash") == "#tasks",
                 timeout=30, what="the route of the start-up link (first seen %r)" % href)
    assert not os.path.exists(state_dir(s)), os.listdir(state_dir(s))


if __name__ == "__main__":
    harness.main(sign_in_link_for_an_unknown_instance, started_with_a_navigation_link)
