#!/usr/bin/env python3
"""A real update: the program at 1.59.0 finds 1.60.0 on a local HTTPS server (its own test
certificate authority, a minisign key made for the test), installs it without asking,
shows its banner and restarts into the new program, with the program's path alone. And the
banner as a page shows it."""

import base64
import hashlib
import json
import os
import secrets
import shutil
import subprocess

import harness

IDENTIFIER = "com.kelmora.talvo.e2e.update"  # the probe's own (tests/e2e/update_probe)
SUPPORT = os.environ.get("TALVO_TEST_SUPPORT") or os.path.join(harness.REPO, "tests", "support")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def serve(s, root, tls):
    server = s.start([shutil.which("python3") or "python3", os.path.join(SUPPORT, "https_file_server.py"),
                      "--root", root, "--cert", os.path.join(tls, "server.pem"), "--key",
                      os.path.join(tls, "server.key")], name="https_file_server")
    s.wait_until(lambda: server.lines, timeout=20, what="the test server's port")
    return int(server.lines[0])


def main_window(s):
    # Titled "Talvo" until the page reports the front's fallback instance, then after it.
    s.wait_until(lambda: s.find_windows(title="Talvo") or s.find_windows(title="Talvo \u2014 talvo.app"),
                 what="the principal window")


def newer_build_served(s):
    """The new build published on a local server, and a copy of the old one installed: gives
    the installed program, the new build, the server's root and the environment that points
    the program's updater at the server."""
    old = harness.program("UPDATE_OLD", "build/*/tests/e2e/update_probe/talvo-update-probe-1_59_0")
    new = harness.program("UPDATE_NEW", "build/*/tests/e2e/update_probe/talvo-update-probe-1_60_0")
    tls = os.path.join(s.root, "tls")
    subprocess.run([os.path.join(SUPPORT, "make_update_fixture.sh"), tls], check=True, stdout=subprocess.DEVNULL)
    root = os.path.join(s.root, "www")
    os.makedirs(root)
    shutil.copyfile(new, os.path.join(root, "talvo"))
    subprocess.run(["minisign", "-S", "-s", os.path.join(tls, "minisign.key"), "-m", os.path.join(root, "talvo"),
                    "-x", os.path.join(s.root, "talvo.minisig")], check=True, stdout=subprocess.DEVNULL)
    port = serve(s, root, tls)

    def b64(path):
        with open(path, "rb") as f:
            return base64.b64encode(f.read()).decode()

    with open(os.path.join(root, "latest.json"), "w") as f:
        json.dump({"version": "1.60.0", "notes": "Nouveautés",
                   "platforms": {"linux-x86_64": {"url": "https://127.0.0.1:%d/talvo" % port,
                                                  "signature": b64(os.path.join(s.root, "talvo.minisig"))}}}, f)

    # The program the user runs: a copy of the old build, with its mode.
    installed = os.path.join(s.root, "opt", "talvo")
    os.makedirs(os.path.dirname(installed))
    shutil.copy2(old, installed)
    os.chmod(installed, 0o755)
    env = {"TALVO_E2E_UPDATE_ENDPOINT": "https://127.0.0.1:%d/latest.json" % port,
           "TALVO_E2E_UPDATE_PUBKEY": b64(os.path.join(tls, "minisign.pub")),
           "TALVO_E2E_UPDATE_CA": os.path.join(tls, "ca.pem")}
    return installed, new, root, env


def installs_the_newer_build(s):
    installed, new, root, env = newer_build_served(s)
    app = s.start([installed], env=env, name="talvo")
    first = app.expect(event="started", version="1.59.0")
    main_window(s)

    # The new program runs after the restart, in the same process (executed again), from
    # the same file, which now holds the new build with the old mode.
    again = app.expect(event="started", version="1.60.0", timeout=60)
    assert again["pid"] == first["pid"], (first, again)
    assert digest(installed) == digest(new)
    assert os.stat(installed).st_mode & 0o7777 == 0o755
    assert sorted(os.listdir(os.path.dirname(installed))) == ["talvo"]
    main_window(s)
    assert "updater:" not in app.stderr_text(), app.stderr_text()
    # The new program finds nothing newer than itself and stays.
    s.wait_until(lambda: sum(1 for l in open(os.path.join(root, "requests.log")) if "latest.json" in l) >= 2,
                 timeout=30, what="the new program's own check")
    assert app.running()
    assert len(app.matching(event="started")) == 2


def cmdline(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read().split(b"\0")[:-1]


def restarts_without_the_start_link(s):
    """Started with a sign-in link, the program signs in once: the new build, started by the
    update's restart, gets the program's path alone, so it neither opens the instance's window
    nor asks about the link again."""
    installed, _, _, env = newer_build_served(s)
    host = "talvo-e2e-update.invalid"
    state = os.path.join(s.config_home, IDENTIFIER)
    os.makedirs(state)
    with open(os.path.join(state, "clouds"), "w") as f:
        f.write("1\t%s\n" % host)
    link = "talvo://auth/login?cloud=%s#secret=%s" % (host, "e2e-" + secrets.token_urlsafe(24))
    instance = "Talvo \u2014 " + host
    app = s.start([installed, link], env=env, name="talvo")
    first = app.expect(event="started", version="1.59.0")
    assert cmdline(app.pid) == [installed.encode(), link.encode()]
    # The old build routes the link: the instance's window opens for its sign-in.
    s.wait_window(title=instance)

    again = app.expect(event="started", version="1.60.0", timeout=60)
    assert again["pid"] == first["pid"], (first, again)
    assert cmdline(app.pid) == [installed.encode()], cmdline(app.pid)
    main_window(s)
    # The old build's windows went with it; the new one routes no link.
    s.wait_no_window(title=instance)
    s.stays(lambda: not s.find_windows(title=instance) and not s.find_windows(title="Lien de connexion"), 8,
            what="no sign-in after the restart")
    assert app.running()


# The banner's look: each property with the value it must hold, as the page itself reads
# both (the browser writes them in its own form).
BANNER_TEXT = "Une nouvelle version de Talvo est pr\u00eate. L'application red\u00e9marre dans quelques secondes."
BANNER_STYLE = [
    ("position", "fixed"), ("left", "50%"), ("bottom", "24px"), ("transform", "translateX(-50%)"),
    ("z-index", "2147483647"), ("max-width", "calc(100% - 32px)"), ("padding", "12px 18px"),
    ("border-radius", "12px"), ("background", "rgba(20,20,20,.92)"), ("color", "#fff"),
    ("font", '500 14px/1.4 -apple-system,BlinkMacSystemFont,"Segoe UI",sans-serif'),
    ("box-shadow", "0 8px 24px rgba(0,0,0,.25)"), ("text-align", "center"), ("pointer-events", "none"),
]
READ_BANNER = """(function () {
  var banner = document.body.lastElementChild, wanted = document.createElement('div'), style = %s;
  var held = {}, want = {};
  style.forEach(function (p) {
    wanted.style.setProperty(p[0], p[1]);
    held[p[0]] = banner.style.getPropertyValue(p[0]);
    want[p[0]] = wanted.style.getPropertyValue(p[0]);
  });
  var r = banner.getBoundingClientRect();
  window.shellBridge.invoke('probe.report', {
    banner: { tag: banner.tagName, text: banner.textContent, held: held, want: want,
              centre: (r.left + r.right) / 2, bottom: r.bottom, width: r.width,
              view: [innerWidth, innerHeight], z: getComputedStyle(banner).zIndex,
              under: document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) !== banner }
  });
})(); true"""


def banner_as_the_page_shows_it(s):
    # The shell's banner script in a real page (the shell pages probe), read back from it.
    probe = s.start([harness.program("SHELL_PAGES_PROBE", "build/*/tests/e2e/shell_pages_probe/talvo-shell-pages-probe"),
                     "--window", json.dumps({"label": "main", "page": "index.html", "title": "Sonde bandeau",
                                             "width": 800, "height": 500})],
                    name="shell_pages_probe", cls=harness.Probe)
    probe.expect(event="ready")
    probe.expect(event="load", label="main", kind="finished", timeout=30)
    assert probe.op("update_banner", label="main")["ok"]
    since = probe.mark()
    assert probe.op("eval", label="main", script=READ_BANNER % json.dumps(BANNER_STYLE))["ok"]
    banner = probe.wait_for(lambda e: e.get("event") == "report" and "banner" in e.get("data", {}), since=since,
                            timeout=30, what="the banner read from the page")["data"]["banner"]
    assert (banner["tag"], banner["text"]) == ("DIV", BANNER_TEXT), banner
    for name, _ in BANNER_STYLE:
        assert banner["want"][name], "the page does not read %s as the test writes it" % name
        assert banner["held"][name] == banner["want"][name], (name, banner["held"][name], banner["want"][name])
    # Centred, 24 pixels above the bottom edge, above the page's own fixed band, and clicks
    # reach what lies under it.
    width, height = banner["view"]
    assert abs(banner["centre"] - width / 2) <= 1, banner
    assert abs(banner["bottom"] - (height - 24)) <= 1, banner
    assert banner["width"] > 0, banner
    assert banner["z"] == "2147483647" and banner["under"], banner


if __name__ == "__main__":
    harness.main(installs_the_newer_build, restarts_without_the_start_link, banner_as_the_page_shows_it)
