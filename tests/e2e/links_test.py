#!/usr/bin/env python3
"""talvo:// links reaching the running program (tests/e2e/links_probe): as the only
argument of a second start, and through the desktop (xdg-open) once packaging/'s
launcher entry is installed and made the scheme's default handler."""

import os
import shutil
import subprocess

import harness

PROBE = ("build/*/tests/e2e/links_probe/talvo-links-probe",)
DESKTOP_FILE = "com.kelmora.talvo.desktop.desktop"
# Variables by which xdg-utils would hand over to a desktop environment's own tools.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER")


def probe_path():
    return os.path.abspath(harness.program("LINKS_PROBE", *PROBE))


def first_copy(s, argv0, *args):
    probe = s.start([argv0, *args], name="links_probe")
    return probe, probe.expect(event="ready")


def second_start(s, argv0, *args, cwd=None):
    """A second copy: it hands its arguments over and ends with 0, printing nothing."""
    done = subprocess.run([argv0, *args], env=s.env, cwd=cwd or s.root, timeout=20,
                                  capture_output=True, text=True)
    assert done.returncode == 0, "second start ended with %d: %s" % (done.returncode, done.stderr)
    assert done.stdout.strip() == "", "the second start ran as a first copy: %r" % done.stdout


def a_lone_link_is_announced(s):
    probe, ready = first_copy(s, probe_path())
    assert ready["current"] is None, ready

    link = "talvo://auth/login?cloud=exemple.fr#secret=abc"
    elsewhere = os.path.join(s.root, "ailleurs")
    os.makedirs(elsewhere)
    since = probe.mark()
    second_start(s, probe_path(), link, cwd=elsewhere)
    event = probe.expect(event="second-start", since=since)
    assert event["args"] == [probe_path(), link], event
    assert os.path.realpath(event["cwd"]) == os.path.realpath(elsewhere), event
    probe.expect(event="open-urls", urls=[link], since=since)

    # Other arguments reach the program but announce nothing.
    since = probe.mark()
    others = [["--version"], ["talvo://new", "talvo://docs"], ["https://talvo.app/"], []]
    for args in others:
        second_start(s, probe_path(), *args)
    second_start(s, probe_path(), "talvo://tasks")
    probe.expect(event="open-urls", since=since)
    seen = [(e["event"], e.get("args", e.get("urls"))) for e in probe.events[since:]]
    assert seen == [("second-start", [probe_path(), *a]) for a in others] + [
        ("second-start", [probe_path(), "talvo://tasks"]), ("open-urls", ["talvo://tasks"])], seen


def first_start_with_a_link(s):
    _, ready = first_copy(s, probe_path(), "talvo://node/conversation?cloud=exemple.fr")
    assert ready["current"] == ["talvo://node/conversation?cloud=exemple.fr"], ready


def build_dir():
    path = os.environ.get("TALVO_E2E_BUILD_DIR")
    if not path:
        harness.skip("TALVO_E2E_BUILD_DIR is not set: no build to install from")
    return path


def install_desktop_integration(s, prefix, destdir=None):
    """cmake --install of packaging/'s component, as a user installing for themselves."""
    build = build_dir()
    assert os.path.isfile(os.path.join(build, "packaging", "cmake_install.cmake")), \
        "packaging/ is not part of the build in %s: nothing installs the launcher entry" % build
    env = dict(s.env)
    if destdir:
        env["DESTDIR"] = destdir
    cmake = os.environ.get("TALVO_E2E_CMAKE") or shutil.which("cmake")
    done = subprocess.run([cmake, "--install", build, "--component", "desktop-integration", "--prefix",
                                   prefix], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, "install failed: %s%s" % (done.stdout, done.stderr)


def private_desktop(s):
    """The session as a plain X desktop whose data home is the install prefix's share/."""
    if not (shutil.which("xdg-open") and shutil.which("xdg-mime")):
        harness.skip("xdg-utils are not installed")
    for var in DESKTOP_VARIABLES:
        s.env.pop(var, None)
    prefix = os.path.join(s.root, "prefix")
    s.env["XDG_DATA_HOME"] = os.path.join(prefix, "share")
    return prefix


def xdg_open_reaches_the_running_copy(s):
    prefix = private_desktop(s)
    install_desktop_integration(s, prefix)
    assert os.path.isfile(os.path.join(prefix, "share", "applications", DESKTOP_FILE))
    handler = s.run(["xdg-mime", "query", "default", "x-scheme-handler/talvo"]).strip()
    assert handler == DESKTOP_FILE, "talvo:// opens with %r" % handler

    # The entry runs "talvo" from the PATH: here, the probe.
    bindir = os.path.join(prefix, "bin")
    os.makedirs(bindir)
    talvo = os.path.join(bindir, "talvo")
    os.symlink(probe_path(), talvo)
    s.env["PATH"] = bindir + os.pathsep + s.env.get("PATH", "")
    probe, _ = first_copy(s, talvo)

    link = "talvo://node/abc?cloud=exemple.fr"
    since = probe.mark()
    s.run(["xdg-open", link])
    event = probe.expect(event="second-start", since=since)
    assert event["args"][1:] == [link], event
    probe.expect(event="open-urls", urls=[link], since=since)


def staged_install_leaves_handlers_alone(s):
    """A package build puts the entry and the icons under DESTDIR and does not touch the
    user's default handlers."""
    prefix = private_desktop(s)
    stage = os.path.join(s.root, "stage")
    install_desktop_integration(s, prefix, destdir=stage)
    staged = stage + prefix
    assert os.path.isfile(os.path.join(staged, "share", "applications", DESKTOP_FILE))
    for size in ("32x32", "128x128", "128x128@2", "256x256"):
        icon = os.path.join(staged, "share", "icons", "hicolor", size, "apps", "com.kelmora.talvo.desktop.png")
        assert os.path.isfile(icon), "icon %s not staged" % size
    assert not os.path.exists(os.path.join(s.config_home, "mimeapps.list")), "the user's handlers changed"
    assert not os.path.exists(os.path.join(prefix, "share", "applications", DESKTOP_FILE)), \
        "a staged install wrote outside DESTDIR"


if __name__ == "__main__":
    harness.main(a_lone_link_is_announced, first_start_with_a_link, xdg_open_reaches_the_running_copy,
                 staged_install_leaves_handlers_alone)
