#!/usr/bin/env python3
"""The Talvo program opens its window even when its web data cannot be kept on disk — a
file where the data directory or an instance's directory should be, a read-only data
directory — and says once, on standard error, which directory it could not use. With the
web data's disk full, the instance list keeps the servers it holds."""

import os
import shutil
import subprocess

import harness
import page_inspector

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


def can_unshare():
    return os.geteuid() == 0 and shutil.which("unshare") and subprocess.run(
        ["unshare", "--mount", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def no_home_takes_the_account_home(s):
    # Without HOME and the XDG variables, the home comes from the password database, as GLib
    # takes it. A private mount namespace puts an empty folder over that home, so the test
    # sees where the program wrote and leaves the real one alone.
    import pwd
    if not can_unshare():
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


def full_disk_keeps_the_instance_list(s):
    # The web data directory on a small tmpfs that is already full, in a private mount
    # namespace: the page's storage cannot keep the server the shell hands it.
    if not can_unshare():
        print("NOTE: full_disk_keeps_the_instance_list needs root and unshare; not run here", flush=True)
        return
    state = os.path.join(s.config_home, IDENTIFIER)
    os.makedirs(state)
    clouds = os.path.join(state, "clouds")
    with open(clouds, "w") as f:
        f.write("0\tbeta.example\n")
    os.makedirs(data_dir(s))
    port = page_inspector.free_port()
    script = ('mount -t tmpfs -o size=256k tmpfs "$1" && { dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null; '
              '[ "$(df --output=avail "$1" | tail -n 1 | tr -d " ")" = 0 ]; } && exec "$2"')
    app = s.start(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", data_dir(s),
                   harness.program("SHELL", "build/*/src/main/talvo")], env=page_inspector.env(port), name="talvo")
    wid = s.wait_window(title="Talvo \u2014 beta.example", timeout=30)

    def page(expression):
        """In the instance window's page; the call window's (680 pixels wide at most) is left."""
        for url, path in page_inspector.targets(port):
            if url.startswith("app://talvo.localhost/"):
                value = page_inspector.evaluate_at(port, path, "innerWidth > 680 ? [%s] : null" % expression)
                if value is not None:
                    return value[0]
        return None

    # A navigation link reaches the page after the scripts its load brought (the instance
    # report among them); a report the page sends after that is handled after the page's own.
    # Sent once the sign-in pane shows: the check at load removes the fragment it finds.
    s.wait_until(lambda: "Connexion" in (page("document.body.innerText") or ""), timeout=30,
                 what="the sign-in pane")
    done = subprocess.run([harness.program("SHELL", "build/*/src/main/talvo"), "talvo://docs"], env=s.env,
                          timeout=30, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    s.wait_equal(lambda: page("location.hash"), "#docs", what="the navigation in the page")
    # Sent again until listed: the inspector may not take an evaluation made right after another.
    s.wait_until(lambda: page("(window.shellBridge.invoke('learn_cloud', { index: 9, server: "
                              "'https://barrier.invalid' }), 1)") and
                 "9\tbarrier.invalid\n" in (harness.read_text(clouds) or ""), what="the barrier report", interval=0.5)
    assert harness.read_text(clouds) == "0\tbeta.example\n9\tbarrier.invalid\n", harness.read_text(clouds)
    assert s.window_title(wid) == "Talvo \u2014 beta.example"
    # The page still talks to the server the shell gave it.
    s.wait_until(lambda: "Instance beta.example" in (page("document.body.innerText") or ""),
                 what="the sign-in pane on beta.example")
    assert app.running()


if __name__ == "__main__":
    harness.main(file_instead_of_data_dir, file_instead_of_instance_dir, read_only_data_dir,
                 no_home_takes_the_account_home, full_disk_keeps_the_instance_list)
