#!/usr/bin/env python3
"""The Talvo program opens its window even when its web data cannot be kept on disk — a
file where the data directory or an instance's directory should be, a read-only data
directory — and says once, on standard error, which directory it could not use."""

import os
import shutil
import subprocess

import harness

IDENTIFIER = "com.kelmora.talvo.desktop"


def talvo(s):
    return s.start([harness.program("SHELL", "build/*/src/main/talvo")], name="talvo")


def data_dir(s):
    return os.path.join(s.data_home, IDENTIFIER)


def window_paints(s, title, name):
    wid = s.wait_window(title=title)
    s.wait_until(lambda: s.image_colours(s.screenshot(wid, name)) > 2, timeout=20,
                 what="the front's page in the window %r" % title)
    return wid


def told_once(s, app, directory):
    """The one line on standard error that names the directory it could not use."""
    lines = s.wait_until(lambda: [l for l in app.stderr_text().splitlines() if directory in l],
                         what="a line naming %s on standard error" % directory)
    assert len(lines) == 1, lines
    return lines[0]


def file_instead_of_data_dir(s):
    with open(data_dir(s), "w") as f:
        f.write("pas un dossier\n")
    app = talvo(s)
    window_paints(s, "Talvo", "data-dir-file")
    told_once(s, app, data_dir(s))
    with open(data_dir(s)) as f:
        assert f.read() == "pas un dossier\n"


def file_instead_of_instance_dir(s):
    state = os.path.join(s.config_home, IDENTIFIER)
    os.makedirs(state)
    with open(os.path.join(state, "clouds"), "w") as f:
        f.write("3\thost.example\n")
    with open(os.path.join(state, "principal"), "w") as f:
        f.write("3")
    os.makedirs(data_dir(s))
    cloud = os.path.join(data_dir(s), "cloud-3")
    with open(cloud, "w") as f:
        f.write("pas un dossier\n")
    app = talvo(s)
    window_paints(s, "Talvo \u2014 host.example", "cloud-dir-file")
    told_once(s, app, cloud)


def make_read_only(path):
    """Makes a directory read-only, for root too (which ignores the mode): the mode, else
    the immutable attribute. Tells whether creating an entry in it now fails."""
    os.chmod(path, 0o555)
    probe = os.path.join(path, "probe")
    for attempt in ("mode", "immutable"):
        try:
            os.mkdir(probe)
        except OSError:
            return True
        os.rmdir(probe)
        if attempt == "mode":
            subprocess.run(["chattr", "+i", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return False


def read_only_data_dir(s):
    os.makedirs(data_dir(s))
    try:
        if not make_read_only(data_dir(s)):
            print("NOTE read_only_data_dir: no way to make a directory read-only here; not run", flush=True)
            return
        app = talvo(s)
        window_paints(s, "Talvo", "data-dir-read-only")
        told_once(s, app, data_dir(s))
    finally:
        # The session's clean-up must be able to remove it.
        subprocess.run(["chattr", "-i", data_dir(s)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.chmod(data_dir(s), 0o700)


def no_home_takes_the_account_home(s):
    # Without HOME and the XDG variables, the home comes from the password database, as GLib
    # takes it. A private mount namespace puts an empty folder over that home, so the test
    # sees where the program wrote and leaves the real one alone.
    import pwd
    can_unshare = shutil.which("unshare") and subprocess.run(
        ["unshare", "--mount", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if os.geteuid() != 0 or not can_unshare:
        print("NOTE: no_home_takes_the_account_home needs root and unshare; not run here", flush=True)
        return
    account_home = pwd.getpwuid(os.getuid()).pw_dir
    stand_in = os.path.join(s.root, "account-home")
    os.makedirs(stand_in)
    program = harness.program("SHELL", "build/*/src/main/talvo")
    script = 'mount --bind "$1" "$2" && exec env -u HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME "$3"'
    app = s.start(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", stand_in,
                   account_home, program], name="talvo")
    window_paints(s, "Talvo", "no-home")
    webdata = os.path.join(stand_in, ".local", "share", IDENTIFIER, "webdata")
    s.wait_until(lambda: os.path.isdir(webdata), what="the web data under the account's home")
    assert "cannot" not in app.stderr_text(), app.stderr_text()


if __name__ == "__main__":
    harness.main(file_instead_of_data_dir, file_instead_of_instance_dir, read_only_data_dir,
                 no_home_takes_the_account_home)
