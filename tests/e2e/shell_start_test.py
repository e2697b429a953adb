#!/usr/bin/env python3
"""The Talvo program as a user starts it: its first window, a second start, the state
files it reads and leaves alone."""

import os
import socket
import subprocess
import threading

import harness
import page_inspector

IDENTIFIER = "com.kelmora.talvo.desktop"
FALLBACK_TITLE = "Talvo \u2014 talvo.app"
FRONT = "app://talvo.localhost/"


def talvo(s, *args):
    return s.start([harness.program("SHELL", "build/*/src/main/talvo"), *args], name="talvo")


def state_dir(s):
    return os.path.join(s.config_home, IDENTIFIER)


def entry_wm_class():
    path = os.path.join(harness.REPO, "packaging", IDENTIFIER + ".desktop")
    with open(path, encoding="utf-8") as f:
        return next(l.strip().split("=", 1)[1] for l in f if l.startswith("StartupWMClass="))


def principal_window(s, timeout=20):
    """The principal window with no known server: "Talvo" until its page reports the front's
    fallback instance, then named after it."""
    return s.wait_until(lambda: (s.find_windows(title="Talvo") or s.find_windows(title=FALLBACK_TITLE) or [None])[0],
                        timeout, "the principal window")


def web_process_environments(app):
    """The environment of each WebKit web process in the program's process group."""
    found = []
    for pid, (_, group, name) in harness.process_table().items():
        if group != app.pgid or not name.startswith("WebKitWebProces"):  # the kernel keeps 15 characters
            continue
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                found.append(dict(v.split("=", 1) for v in f.read().decode(errors="replace").split("\0") if "=" in v))
        except OSError:
            continue  # gone meanwhile
    return found


def has_render_node():
    return any(name.startswith("renderD") for name in (os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []))


def first_start(s):
    app = talvo(s)
    wid = principal_window(s)
    # Its class is the one the desktop entry names, which ties the window to the entry.
    assert s.wm_class(wid) == (entry_wm_class(), entry_wm_class()), s.wm_class(wid)
    # The front paints its page: the window is not one flat colour.
    s.wait_until(lambda: s.image_colours(s.screenshot(wid, "first-start")) > 2, timeout=20,
                 what="the front's page in the window")
    # Without a GPU render node the pages paint through shared memory, the engine's DMA-BUF
    # renderer left off; with one, the engine keeps its own choice.
    user_choices = ("WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_FORCE_DMABUF_RENDERER", "WEBKIT_DMABUF_RENDERER_FORCE_SHM")
    if not any(name in os.environ for name in user_choices):
        environments = web_process_environments(app)
        assert environments, "no web process in the program's group"
        wanted = None if has_render_node() else "1"
        seen = [e.get("WEBKIT_DISABLE_DMABUF_RENDERER") for e in environments]
        assert seen == [wanted] * len(seen), seen
    # A second start hands over and ends; no second window appears.
    second = talvo(s)
    assert second.wait_exit(timeout=30) == 0
    # The page reports the front's fallback instance, and the window takes its name.
    clouds = os.path.join(state_dir(s), "clouds")
    s.wait_until(lambda: os.path.exists(clouds) and open(clouds).read() == "0\ttalvo.app\n",
                 what="the fallback instance learnt from the page")
    s.wait_until(lambda: s.window_title(wid) == "Talvo \u2014 talvo.app", what="the window retitled")
    # No other window appears. A search by name can still meet this one's old title: the title
    # is two properties, which a search may read between their changes.
    s.stays(lambda: s.window_title(wid) == "Talvo \u2014 talvo.app" and
            not [w for w in s.find_windows(title="Talvo \u2014 talvo.app") + s.find_windows(title="Talvo") if w != wid],
            0.5, what="one Talvo window")
    assert app.running()
    assert sorted(os.listdir(state_dir(s))) == ["clouds"]


def instance_on_its_server(s):
    os.makedirs(state_dir(s))
    with open(os.path.join(state_dir(s), "clouds"), "w") as f:
        f.write("0\tapi.example.com\n")
    port = page_inspector.free_port()
    s.start([harness.program("SHELL", "build/*/src/main/talvo")], env=page_inspector.env(port), name="talvo")
    s.wait_window(title="Talvo \u2014 example.com")
    # Instance 0 keeps the default web data and opens on its listed server. Its page and the
    # hidden call window's share that storage, and each writes back the server it uses: once
    # both have loaded (the principal's report comes with its load), the list still holds the
    # listed host, in either form, never the front's fallback instance.
    s.wait_until(lambda: sorted(page_inspector.evaluate_all(port, FRONT, "document.readyState")) ==
                 ["complete", "complete"], timeout=60, what="the principal and call pages loaded")
    clouds = os.path.join(state_dir(s), "clouds")
    s.stays(lambda: open(clouds).read() in ("0\tapi.example.com\n", "0\texample.com\n"), 3,
            what="the listed instance kept")
    assert page_inspector.evaluate_all(port, FRONT, "localStorage.getItem('talvo.server')") == \
        ["https://example.com"] * 2
    assert sorted(os.listdir(state_dir(s))) == ["clouds"]


def unreadable_state_files_count_as_absent(s):
    # Whatever sits where a state file should be, the program starts at once with its
    # defaults: a FIFO must not block it, an endless device must not exhaust the machine.
    os.makedirs(state_dir(s))
    cases = [
        ("clouds", lambda p: os.mkfifo(p)),
        ("next", lambda p: os.mkfifo(p)),
        ("clouds", lambda p: os.mkdir(p)),
        ("clouds", lambda p: os.symlink("/dev/zero", p)),
        ("principal", lambda p: os.symlink("/dev/zero", p)),
    ]
    for name, make in cases:
        path = os.path.join(state_dir(s), name)
        make(path)
        app = talvo(s)
        principal_window(s, timeout=60)
        assert app.running()
        app.stop()
        s.wait_until(lambda: not s.find_windows(title="Talvo") and not s.find_windows(title=FALLBACK_TITLE),
                     what="no window left")
        if os.path.isdir(path) and not os.path.islink(path):
            os.rmdir(path)
        else:
            os.unlink(path)


def silent_bus(s):
    """A session bus address whose socket takes connections and never answers."""
    path = os.path.join(s.root, "silent-bus")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    held = []

    def accept():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return
    threading.Thread(target=accept, daemon=True).start()
    return "unix:path=" + path, listener


def no_usable_session_bus_starts_without_the_tray(s):
    # Only the tray needs the bus: without one the program starts as ever, without its icon,
    # and says so in one line. A bus that never answers counts as none once its time is up.
    address, listener = silent_bus(s)
    try:
        for bus, why in [("unix:path=" + os.path.join(s.root, "no-bus-here"), "no session bus: "),
                         (address, "did not answer")]:
            app = s.start([harness.program("SHELL", "build/*/src/main/talvo")],
                          env={"DBUS_SESSION_BUS_ADDRESS": bus}, name="talvo")
            principal_window(s, timeout=60)
            said = [line for line in app.stderr_text().splitlines() if line.startswith("tray:")]
            assert len(said) == 1 and why in said[0] and said[0].endswith("; running without a tray icon"), \
                app.stderr_text()
            assert app.running()
            app.stop()
            s.wait_until(lambda: not s.find_windows(title="Talvo") and not s.find_windows(title=FALLBACK_TITLE),
                         what="no window left")
    finally:
        listener.close()


def failed_build_ends_with_101(s):
    # No display to open: building the application fails, and the program says why.
    env = dict(s.env)
    env.pop("DISPLAY", None)
    done = subprocess.run([harness.program("SHELL", "build/*/src/main/talvo")], env=env, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 101, (done.returncode, done.stderr)
    assert done.stderr.startswith("error while building the application: "), done.stderr


if __name__ == "__main__":
    harness.main(first_start, instance_on_its_server, unreadable_state_files_count_as_absent,
                 no_usable_session_bus_starts_without_the_tray, failed_build_ends_with_101)
