#!/usr/bin/env python3
"""The shell's page integration on the real backend: the instance report teaches the
program its server, the assistant's face becomes the window's icon, and the sign-in
secret stays out of every file and every output."""

import json
import os
import secrets

import harness
from shell_start_test import state_dir, talvo


def shell_hooks(s, *windows):
    """Windows under the shell's page-load hook and page commands (the shell pages probe)."""
    argv = [harness.program("SHELL_PAGES_PROBE", "build/*/tests/e2e/shell_pages_probe/talvo-shell-pages-probe"),
            "--shell-hooks"]
    for w in windows:
        argv += ["--window", json.dumps(w)]
    probe = s.start(argv, name="shell_pages_probe", cls=harness.Probe)
    probe.expect(event="ready")
    return probe


def instance_report_records_the_server_and_retitles(s):
    # The page's report gives the shell its instance's host, in either form (the front
    # drops "api."), and the window keeps the title of its instance.
    os.makedirs(state_dir(s))
    clouds = os.path.join(state_dir(s), "clouds")
    with open(clouds, "w") as f:
        f.write("0\tapi.example.com\n")
    talvo(s)
    wid = s.wait_window(title="Talvo \u2014 example.com")
    s.stays(lambda: harness.read_text(clouds) in ("0\tapi.example.com\n", "0\texample.com\n"), 3,
            what="the instance kept")
    assert s.window_title(wid) == "Talvo \u2014 example.com", s.window_title(wid)
    # Index 0 is below the next free index: that file is not written.
    assert not os.path.exists(os.path.join(state_dir(s), "next")), os.listdir(state_dir(s))


def icon(s, wid):
    """(width, height, alpha of the top-left pixel) of the window's first icon, or None."""
    numbers = s.xprop_numbers(wid, "_NET_WM_ICON")
    if len(numbers) < 3:
        return None
    return numbers[0], numbers[1], numbers[2] >> 24


def avatar_face_becomes_the_window_icon(s):
    probe = shell_hooks(s, {"label": "main", "page": "index.html", "title": "Sonde visage"})
    wid = s.wait_window(title="Sonde visage")
    probe.expect(event="load", label="main", kind="finished", timeout=30)

    def show(face):
        script = "dispatchEvent(new CustomEvent('assistant-avatar', { detail: { avatar: %s } }))" % json.dumps(face)
        assert probe.op("eval", label="main", script=script)["ok"]

    before = icon(s, wid)
    show("avatar-08")  # no such face: nothing changes
    show("avatar-01")
    s.wait_until(lambda: icon(s, wid) == (256, 256, 255), what="the opaque face as the window's icon")
    show("avatar-07")
    s.wait_until(lambda: icon(s, wid) == (256, 256, 0), what="the transparent face as the window's icon")
    assert before != (256, 256, 255)


def sign_in_secret_stays_out_of_files_and_output(s):
    secret = "e2eSecret_" + secrets.token_hex(16)
    probe = shell_hooks(s, {"label": "main", "page": "index.html", "title": "Sonde connexion"})
    s.wait_window(title="Sonde connexion")
    probe.expect(event="load", label="main", kind="finished", timeout=30)
    # Nothing listens there: the validation fails and the script says so in its dialog.
    assert probe.op("auth_link", label="main", cloud="127.0.0.1:9", secret=secret)["ok"]
    dialog = s.wait_window(title="Lien de connexion", timeout=30)
    s.key("Return", wid=dialog)
    s.wait_no_window(title="Lien de connexion")
    probe.stop()

    # The session's folder holds its data, config, cache and runtime directories and the
    # programs' standard error; standard output was read line by line.
    assert not any(secret in line for line in probe.lines)
    holding = harness.files_holding(secret, s.root)
    assert not holding, "the secret is in %s" % holding


if __name__ == "__main__":
    harness.main(instance_report_records_the_server_and_retitles, avatar_face_becomes_the_window_icon,
                 sign_in_secret_stays_out_of_files_and_output)
