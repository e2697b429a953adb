#!/usr/bin/env python3
"""The Debian package (`cmake --workflow --preset deb`) as a user installs it: dpkg -i, the
installed entry, /usr/bin/talvo's window with the class the entry names, a talvo:// link
through xdg-open, then dpkg -r leaving nothing behind.

It installs for real, with the system's own dpkg, database and triggers, but in a private
mount namespace whose /usr and dpkg state are copy-on-write layers over the machine's: the
machine itself is never changed. Needs root, unshare and overlayfs; the package is
$TALVO_E2E_DEB, else the newest build/deb/talvo-desktop_*.deb."""

import glob
import os
import shutil
import subprocess
import sys

import harness

IDENTIFIER = "com.kelmora.talvo.desktop"
ENTRY = "/usr/share/applications/%s.desktop" % IDENTIFIER
MIME_CACHE = "/usr/share/applications/mimeinfo.cache"
INSIDE = "TALVO_E2E_PRIVATE_SYSTEM"
# What the private system layers over: the installed files and dpkg's state and log.
LAYERED = ("/usr", "/var/lib/dpkg", "/var/log")
# Variables by which xdg-utils would hand over to a desktop environment's own tools.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER")


def package():
    path = os.environ.get("TALVO_E2E_DEB")
    if not path:
        found = glob.glob(os.path.join(harness.REPO, "build", "deb", "talvo-desktop_*.deb"))
        if not found:
            harness.skip("no package built: run `cmake --workflow --preset deb` (or set TALVO_E2E_DEB)")
        path = max(found, key=os.path.getmtime)
    return os.path.abspath(path)


def entry_key(name):
    with open(ENTRY, encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + "="):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def dpkg(s, *args):
    done = subprocess.run(["dpkg", *args], capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    assert done.returncode == 0, "dpkg %s failed:\n%s%s" % (" ".join(args), done.stdout, done.stderr)
    return done.stdout


def status(name):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True)
    return done.stdout if done.returncode == 0 else "not-installed"


def plain_desktop(s):
    """The session as a plain X desktop: xdg-utils use their own generic rules."""
    for var in DESKTOP_VARIABLES:
        s.env.pop(var, None)


def install_run_open_remove(s):
    deb = package()
    files = [line.split()[-1][1:] for line in
             subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout.splitlines()]
    ours = [f for f in files if not f.endswith("/")]
    name = subprocess.run(["dpkg-deb", "-f", deb, "Package"], capture_output=True, text=True,
                          check=True).stdout.strip()

    # Its dependencies are met by the machine's packages: no --force of any kind.
    dpkg(s, "-i", deb)
    assert status(name) == "install ok installed", status(name)
    for f in ours:
        assert os.path.isfile(f), "%s is not installed" % f
    validation = subprocess.run(["desktop-file-validate", ENTRY], capture_output=True, text=True)
    assert validation.returncode == 0 and not (validation.stdout + validation.stderr).strip(), \
        validation.stdout + validation.stderr
    # The desktop-file-utils trigger registered the entry as the talvo:// handler.
    with open(MIME_CACHE) as f:
        assert "x-scheme-handler/talvo=%s.desktop;\n" % IDENTIFIER in f.read(), "talvo:// is not registered"

    plain_desktop(s)
    handler = s.run(["xdg-mime", "query", "default", "x-scheme-handler/talvo"]).strip()
    assert handler == "%s.desktop" % IDENTIFIER, "talvo:// opens with %r" % handler

    # The installed program, as the entry starts it: its window carries the class the entry
    # names, so docks and Alt+Tab give it the entry's name and icon.
    wm_class = entry_key("StartupWMClass")
    assert wm_class == IDENTIFIER, wm_class
    app = s.start(["/usr/bin/talvo"], name="talvo")
    wid = s.wait_window(title="Talvo", timeout=30)
    assert s.wm_class(wid) == (wm_class, wm_class), s.wm_class(wid)
    assert s.find_windows(wm_class=wm_class) == [wid]

    # xdg-open starts the entry's command with the link; that second copy hands it to the
    # running one and ends, so xdg-open returns (a copy that kept running would hold it).
    s.run(["xdg-open", "talvo://tasks"], timeout=20)
    assert app.running(), app.stderr_text()
    assert s.find_windows(wm_class=wm_class) == [wid]
    app.stop()

    dpkg(s, "-r", name)
    assert status(name) in ("not-installed", "unknown ok not-installed"), status(name)
    # Its files are gone, and so is every folder only it had (an empty one left would be ours).
    left = [f for f in ours if os.path.lexists(f)]
    left += [d for d in files if d.endswith("/") and os.path.isdir(d) and not os.listdir(d)]
    assert not left, "left behind by dpkg -r: %s" % left
    with open(MIME_CACHE) as f:
        assert "x-scheme-handler/talvo" not in f.read(), "talvo:// is still registered after dpkg -r"
    assert s.run(["xdg-mime", "query", "default", "x-scheme-handler/talvo"]).strip() == ""


def private_system():
    """Runs this file again in a private mount namespace whose LAYERED folders are overlays
    on a tmpfs of its own: what dpkg writes there vanishes with the namespace."""
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("dpkg"):
        print("SKIP: installing a package needs root, unshare and dpkg", flush=True)
        sys.exit(harness.SKIP_CODE)
    script = r'''
set -e
mount -t tmpfs talvo-e2e-layers "$LAYERS"
for dir in "$@"; do
  key=$(echo "$dir" | tr / _)
  mkdir -p "$LAYERS/$key/upper" "$LAYERS/$key/work"
  mount -t overlay overlay -o "lowerdir=$dir,upperdir=$LAYERS/$key/upper,workdir=$LAYERS/$key/work" "$dir"
done
exec "$PYTHON" "$TEST" $CASES
'''
    layers = os.path.join("/tmp", "talvo-e2e-layers-%d" % os.getpid())
    os.makedirs(layers)
    try:
        env = dict(os.environ, LAYERS=layers, PYTHON=sys.executable, TEST=os.path.abspath(__file__),
                   CASES=" ".join(sys.argv[1:]), **{INSIDE: "1"})
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                'mount -t tmpfs t "$LAYERS" && mkdir "$LAYERS/u" "$LAYERS/w" && '
                                'mount -t overlay overlay -o lowerdir=/usr,upperdir="$LAYERS/u",workdir="$LAYERS/w" /usr'],
                               env=env, capture_output=True, text=True)
        if probe.returncode != 0:
            print("SKIP: no private overlay of /usr can be made here: %s" % probe.stderr.strip(), flush=True)
            sys.exit(harness.SKIP_CODE)
        done = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                               *LAYERED], env=env)
        sys.exit(done.returncode)
    finally:
        os.rmdir(layers)


if __name__ == "__main__":
    if os.environ.get(INSIDE) != "1":
        try:
            package()  # nothing is set up when there is nothing to install
        except harness.Skip as why:
            print("SKIP: %s" % why, flush=True)
            sys.exit(harness.SKIP_CODE)
        private_system()
    harness.main(install_run_open_remove)
