#!/usr/bin/env python3
"""Signing in for real: the Talvo program against a test instance on loopback over HTTPS
(tests/support/test_instance_server.py). A magic link handed to a second start signs the
instance's page in, the shell hears the session (its call shortcut comes alive), a message
sent from the call window reaches the principal page, which opens the conversation, and the
secret the link carried is in none of the program's files and outputs. On a first start the
user names the instance on the sign-in pane; after sign-out the call shortcut is gone.

The instance's certificate comes from a test authority made for this run. The program
trusts it because it runs in a private mount namespace whose system CA bundle is the
machine's plus that authority: no check is turned off and the machine is left as it was.
An instance host carries no port, so the server listens on 443 of a loopback address of
its own (127.x.y.z), which the session reaches without its proxy."""

import json
import os
import random
import shutil
import subprocess
import sys

import harness
import page_inspector

IDENTIFIER = "com.kelmora.talvo.desktop"
SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
PAGE = "app://talvo.localhost/"
SECRET = "9fQ2-lien_magique"
CONNECTED = "Agenda partagé est connecté à votre compte."


def can_use_namespaces():
    return os.geteuid() == 0 and shutil.which("unshare") and subprocess.run(
        ["unshare", "--mount", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class TestInstance:
    """The test authority, the server on 127.x.y.z:443 and what it was asked."""

    def __init__(self, s):
        if not can_use_namespaces():
            harness.skip("needs root and unshare to trust the test authority in a private mount namespace")
        support = os.environ.get("TALVO_TEST_SUPPORT") or os.path.join(harness.REPO, "tests", "support")
        self.address = "127.%d.%d.%d" % (random.randint(1, 254), random.randint(0, 255), random.randint(1, 254))
        keys = os.path.join(s.root, "keys")
        s.run(["bash", os.path.join(support, "make_update_fixture.sh"), keys, self.address])
        self.bundle = os.path.join(s.root, "ca-bundle.crt")
        with open(self.bundle, "w") as out:
            for path in (SYSTEM_BUNDLE, os.path.join(keys, "ca.pem")):
                with open(path) as f:
                    out.write(f.read().rstrip("\n") + "\n")
        self.log = os.path.join(s.root, "requests.log")
        open(self.log, "w").close()
        server = s.start([sys.executable, os.path.join(support, "test_instance_server.py"), "--cert",
                          os.path.join(keys, "server.pem"), "--key", os.path.join(keys, "server.key"), "--log",
                          self.log, "--secret", SECRET, "--address", self.address, "--port", "443"],
                         name="test_instance")
        s.wait_until(lambda: server.lines, what="the test instance listening")
        s.env["no_proxy"] = s.env["NO_PROXY"] = s.env["no_proxy"] + "," + self.address

    def requests(self, method=None, path=None):
        with open(self.log) as f:
            entries = [json.loads(line) for line in f if line.endswith("\n")]
        return [e for e in entries if (method is None or e["method"] == method) and
                (path is None or e["path"].split("?", 1)[0] == path)]


def talvo_trusting(s, instance, inspector_port):
    """The program in a private mount namespace where the system bundle holds the test authority."""
    program = harness.program("SHELL", "build/*/src/main/talvo")
    script = 'mount --bind "$1" "$2" && exec "$3"'
    return s.start(["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", instance.bundle,
                    SYSTEM_BUNDLE, program], env=page_inspector.env(inspector_port), name="talvo")


def in_page(port, expression, call=False, server=None):
    """The expression's value in an instance window's page (call false) or in the call
    window's page, told apart by width (the call window is 680 pixels wide, or 0 while
    hidden; instance windows wider), since the call page's address loses "#call" once it has
    loaded; with a server, only in a page whose storage names it ("https://" and the host).
    One evaluation per page: the inspector may not answer a second connection made right
    after the first."""
    tests = ["innerWidth %s 680" % ("<=" if call else ">")]
    if server is not None:
        tests.append("localStorage.getItem('talvo.server') === %s" % json.dumps("https://" + server))
    wrapped = "(%s) ? [%s] : null" % (" && ".join(tests), expression)
    for url, path in page_inspector.targets(port):
        if url.startswith(PAGE):
            value = page_inspector.evaluate_at(port, path, wrapped)
            if value is not None:
                return value[0]
    return None


def text_of(port, call=False, server=None):
    return in_page(port, "document.body ? document.body.innerText : ''", call, server) or ""


def keep_screenshot(s, wid, name):
    """A picture of the window once its page has drawn text below the menu bar (a bare
    background has a handful of colours, text hundreds), kept with the build's artefacts for
    people to look at."""
    def painted():
        path = s.screenshot(wid, name)
        page = s.run(["convert", path, "-crop", "100%x100%+0+40", "+repage", "-format", "%k", "info:"])
        return int(page.strip()) > 50
    s.wait_until(painted, what="the page of window %d painted" % wid)


def press(s, port, wid, server, button):
    """Clicks the page's button of that text where the window shows it (the web view fills
    the window below the menu bar)."""
    find = "[...document.querySelectorAll('button')].find(b => b.textContent.trim() === %s)" % json.dumps(button)
    where = s.wait_until(lambda: in_page(port, "(() => { const e = %s; if (!e) return null; "
                                               "const r = e.getBoundingClientRect(); "
                                               "return [r.x + r.width / 2, r.y + r.height / 2, innerHeight]; })()"
                                         % find, server=server), what="the button " + button)
    x, y, view_height = where
    s.click(wid, int(x), int(y + s.geometry(wid)["height"] - view_height))


def install_browser(s, record):
    """The session's web browser: a desktop entry, default for https, that notes the address."""
    apps = os.path.join(s.data_home, "applications")
    os.makedirs(apps, exist_ok=True)
    script = os.path.join(s.root, "browser.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % record)
    os.chmod(script, 0o700)
    with open(os.path.join(apps, "test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Navigateur de test\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/https;\nNoDisplay=true\n" % script)
    with open(os.path.join(s.config_home, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n")


def second_start(s, link, env=None):
    done = subprocess.run([harness.program("SHELL", "build/*/src/main/talvo"), link], env=dict(s.env, **(env or {})),
                          timeout=30, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def secret_stays_off_disk(s, app, outputs):
    """The sign-in secret is in no file of the program's folders (home, config, data, cache,
    runtime; as UTF-8 or as the UTF-16 web storage keeps) and in none of its outputs."""
    holding = harness.files_holding(SECRET, s.home, s.config_home, s.data_home, s.cache_home, s.runtime_dir)
    assert not holding, "the secret is in %s" % holding
    for text in [app.stderr_text(), *app.lines, *outputs]:
        assert SECRET not in text, "the secret is in the program's output"


def signed_in(s, principal=None, instance_is_principal=False):
    """The program on the test instance, its page signed in by a magic link given to a second
    start: (the instance, the inspector's port, the instance's window). The test instance is
    the principal (index 0), or index 1 after an instance of another host, which is then the
    principal and the one whose window is open at start (the link opens the test instance's)
    unless the test instance is made the principal."""
    instance = TestInstance(s)
    state = os.path.join(s.config_home, IDENTIFIER)
    os.makedirs(state)
    hosts = [instance.address] if principal is None else [principal, instance.address]
    with open(os.path.join(state, "clouds"), "w") as f:
        f.write("".join("%d\t%s\n" % (i, host) for i, host in enumerate(hosts)))
    if instance_is_principal:
        with open(os.path.join(state, "principal"), "w") as f:
            f.write(str(len(hosts) - 1))
    opened = hosts[-1] if instance_is_principal else hosts[0]
    port = page_inspector.free_port()
    app = talvo_trusting(s, instance, port)
    first = s.wait_window(title="Talvo \u2014 " + opened)
    s.wait_until(lambda: "Connexion" in text_of(port, server=opened), timeout=30, what="the sign-in pane")
    keep_screenshot(s, first, "sign-in")

    # The link reaches the running copy through a second start, which ends at once.
    handed = second_start(s, "talvo://auth/login?cloud=%s#secret=%s" % (instance.address, SECRET))
    wid = s.wait_window(title="Talvo \u2014 " + instance.address)

    # The page validated the secret with the instance, then, reloaded, checked the session
    # with the token it was given and drew the signed-in home.
    validated = s.wait_until(lambda: instance.requests("POST", "/api/auth/magic-link/validate"),
                             what="the secret sent to the instance")
    assert [e["body"] for e in validated] == [{"secret": SECRET}], validated
    me = s.wait_until(lambda: instance.requests("GET", "/api/auth/me"), what="the session checked")
    assert all(e["headers"].get("authorization", "").startswith("Bearer ey") for e in me), me
    s.wait_until(lambda: "Bonjour Camille" in text_of(port, server=instance.address), what="the signed-in home")
    return instance, port, wid, (app, [handed.stdout, handed.stderr])


def call_window_visibility(port):
    return in_page(port, "document.visibilityState", call=True)


def show_call_window(s, port, *instance_windows):
    """Alt+Space until the call window shows its composer; its X window. The shell heard the
    session, but a press that came before the shortcut was live went to the page; only then
    is it pressed again."""
    def shown():
        s.run(["xdotool", "key", "alt+space"])
        try:
            return s.wait_until(lambda: call_window_visibility(port) == "visible", timeout=10,
                                what="the call window")
        except AssertionError:
            return False

    s.wait_until(shown, timeout=40, what="the call window after Alt+Space")
    call = s.wait_until(lambda: [w for w in s.viewable_windows()
                                 if w not in instance_windows and s.geometry(w)["width"] == 680],
                        what="the call window's X window")[0]
    s.wait_until(lambda: in_page(port, "!!document.querySelector('textarea[name=draft]')", call=True),
                 what="the call composer")
    return call


def send_from_call_window(s, port, call, message):
    """Types the message in the call window's composer and sends it. Characters of the
    keyboard's own map: xdotool types others by remapping a key, which the program may see
    late."""
    s.focus(call)
    s.wait_until(lambda: in_page(port, "document.activeElement && document.activeElement.name", call=True) ==
                 "draft", what="the draft focused")
    s.type_text(message, wid=call)
    s.wait_equal(lambda: in_page(port, "document.querySelector('textarea[name=draft]').value", call=True), message,
                 what="the message typed")
    s.key("Return", wid=call)


def magic_link_signs_in_and_the_call_window_reaches_the_page(s):
    instance, port, wid, program = signed_in(s)
    keep_screenshot(s, wid, "home")
    call = show_call_window(s, port, wid)
    keep_screenshot(s, call, "call-window")

    # A message typed there goes to the principal page, which opens a conversation with it.
    message = "Fais le point sur le dossier Martin"
    send_from_call_window(s, port, call, message)
    created = s.wait_until(lambda: instance.requests("POST", "/api/conversations"), what="a conversation created")
    # From the principal page's home screen: that page, not the call window, opened it.
    assert [e["body"] for e in created] == [{"title": message, "context": "new:home:", "space": "personal"}], created
    sent = s.wait_until(lambda: [e for e in instance.requests("POST") if e["path"].endswith("/messages")],
                        what="the first prompt sent")
    assert [e["body"]["text"] for e in sent] == [message], sent
    s.wait_until(lambda: "Le fil \u00ab\u00a0conv-" in text_of(port, server=instance.address),
                 what="the conversation open in the principal page")
    keep_screenshot(s, wid, "conversation")
    # Long after the sign-in succeeded, with the session stored: the secret it used is nowhere.
    secret_stays_off_disk(s, *program)


def clouds_text(s):
    return harness.read_text(os.path.join(s.config_home, IDENTIFIER, "clouds"))


def report_barrier(s, port, server):
    """A report through the bridge from the instance page, after everything that page asked
    before: once the shell has listed it, what came earlier has been handled too. Sent again
    until listed, since the inspector may not take an evaluation made right after another."""
    s.wait_until(lambda: in_page(port, "(window.shellBridge.invoke('learn_cloud', { index: 9, server: "
                                       "'https://barrier.invalid' }), 1)", server=server) and
                 "9\tbarrier.invalid\n" in (clouds_text(s) or ""), what="the barrier report listed", interval=0.5)


def instance_chosen_on_the_pane_then_signed_out(s):
    """A first start without any state: the page is on the built-in instance; the user names
    the test instance on the sign-in pane, a magic link for it signs the page in, and after
    sign-out the call window's shortcut is gone."""
    instance = TestInstance(s)
    port = page_inspector.free_port()
    talvo_trusting(s, instance, port)
    wid = s.wait_until(lambda: (s.find_windows("Talvo") + s.find_windows("Talvo \u2014 talvo.app"))[:1],
                       what="the main window")[0]
    s.wait_until(lambda: "Instance talvo.app" in text_of(port, server="talvo.app"), timeout=30,
                 what="the sign-in pane on the built-in instance")

    press(s, port, wid, "talvo.app", "Changer d\u2019instance")
    s.wait_until(lambda: in_page(port, "document.activeElement && document.activeElement.name",
                                 server="talvo.app") == "instance", what="the instance field focused")
    s.type_text(instance.address, wid=wid)
    s.wait_equal(lambda: in_page(port, "document.activeElement.value", server="talvo.app"), instance.address,
                 what="the address typed")
    s.key("Return", wid=wid)

    # The page reloaded on that server and reported it: the shell lists it as instance 0.
    s.wait_until(lambda: "Instance " + instance.address in text_of(port, server=instance.address),
                 what="the pane on the chosen instance")
    s.wait_equal(lambda: clouds_text(s), "0\t%s\n" % instance.address, what="the clouds file")
    s.wait_equal(lambda: s.window_title(wid), "Talvo \u2014 " + instance.address, what="the window's title")
    keep_screenshot(s, wid, "instance-chosen")

    second_start(s, "talvo://auth/login?cloud=%s#secret=%s" % (instance.address, SECRET))
    s.wait_until(lambda: "Bonjour Camille" in text_of(port, server=instance.address), what="the signed-in home")
    validated = instance.requests("POST", "/api/auth/magic-link/validate")
    assert [e["body"] for e in validated] == [{"secret": SECRET}], validated

    # Signed in: the shortcut shows the call window, and hides it again.
    show_call_window(s, port)
    s.run(["xdotool", "key", "alt+space"])
    s.wait_until(lambda: call_window_visibility(port) == "hidden", what="the call window hidden again")

    requests_before = len(instance.requests())
    press(s, port, wid, instance.address, "Se d\u00e9connecter")
    s.wait_until(lambda: "Instance " + instance.address in text_of(port, server=instance.address),
                 what="the sign-in pane after sign-out")
    s.wait_equal(lambda: in_page(port, "[localStorage.getItem('talvo.access'), localStorage.getItem('talvo.refresh'), "
                                       "location.hash]", server=instance.address), [None, None, ""],
                 what="the session gone from the page")
    # The page said it has no session before this report; the shell has heard it.
    report_barrier(s, port, instance.address)

    # Alt+Space now reaches the page itself, and the call window stays hidden.
    s.wait_until(lambda: in_page(port, "(window.__keys || (window.__keys = [], addEventListener('keydown', (e) => "
                                       "window.__keys.push((e.altKey ? 'alt+' : '') + e.key))), 1)",
                                 server=instance.address), what="a key listener in the page")
    s.focus(wid)

    def page_got_it():
        s.run(["xdotool", "key", "alt+space"])
        try:
            return s.wait_until(lambda: "alt+ " in (in_page(port, "window.__keys", server=instance.address) or []),
                                timeout=5, what="Alt+Space in the page")
        except AssertionError:
            return False

    s.wait_until(page_got_it, timeout=30, what="Alt+Space delivered to the page")
    assert call_window_visibility(port) == "hidden"
    # Sign-out ends the session in the page alone: the instance was not called.
    assert instance.requests()[requests_before:] == [], instance.requests()[requests_before:]
    keep_screenshot(s, wid, "signed-out")


def oauth_return_reaches_the_window_that_started_it(s):
    record = os.path.join(s.root, "browser.txt")
    install_browser(s, record)
    # The test instance is not the principal: a return that went to the principal window, as
    # other links do, would be lost.
    instance, port, wid, _ = signed_in(s, principal="autre.invalid")
    principal = s.wait_window(title="Talvo \u2014 autre.invalid")
    press(s, port, wid, instance.address, "Mes outils")
    s.wait_until(lambda: "Agenda partagé" in text_of(port, server=instance.address), what="the tools screen")

    # Connecting opens the instance's consent page in the browser; the user goes there.
    press(s, port, wid, instance.address, "Connecter")
    consent = "https://%s/consent/agenda" % instance.address
    s.wait_until(lambda: os.path.exists(record) and open(record).read() == consent + "\n", what="the consent page")
    started = instance.requests("POST", "/api/auth/connections/agenda/start")
    assert len(started) == 1 and "desktop=1" in started[0]["path"], started
    # The user is elsewhere meanwhile: a key in the principal window, whose time the browser's
    # launch of the link carries, as a desktop's launcher does.
    s.key("shift", wid=principal)
    pressed = s.wait_until(lambda: s.xprop_numbers(principal, "_NET_WM_USER_TIME"), what="the key's time")[0]

    # The browser comes back through a talvo:// link: the outcome goes to the page that asked,
    # which has the instance tell what it was, and that window comes forward.
    second_start(s, "talvo://oauth-return?connection_result=recu-42",
                 env={"DESKTOP_STARTUP_ID": "navigateur_TIME%d" % (pressed + 1)})
    reported = s.wait_until(lambda: instance.requests("POST", "/api/auth/connections/result"),
                            what="the receipt reported to the instance")
    assert [e["body"] for e in reported] == [{"receipt": "recu-42"}], reported
    s.wait_until(lambda: CONNECTED in text_of(port, server=instance.address), what="the connect notice")
    assert "Fermer" in text_of(port, server=instance.address)
    s.wait_until(lambda: s.focused_window() == wid, what="the window that started it focused")
    assert CONNECTED not in text_of(port, server="autre.invalid")
    keep_screenshot(s, wid, "connect-notice")


if __name__ == "__main__":
    harness.main(magic_link_signs_in_and_the_call_window_reaches_the_page,
                 oauth_return_reaches_the_window_that_started_it, instance_chosen_on_the_pane_then_signed_out)
