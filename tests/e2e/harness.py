"""End-to-end harness: runs built programs under X the way a user meets them.

A test file is a Python script whose cases take a Session:

    import harness

    def window_shows_page(s):
        probe = s.start_probe({"label": "main", "title": "Sonde"})
        wid = s.wait_window(title="Sonde", wm_class="org.example.backendprobe")
        ...

    if __name__ == "__main__":
        harness.main(window_shows_page, other_case)

Each case gets a fresh Session: private XDG directories and HOME in a temporary
directory, the X display and D-Bus session of the caller (as under
`dbus-run-session -- xvfb-run -a ctest ...`) or, when there is none, an Xvfb and a
dbus-daemon of its own. Everything a session starts is stopped when the case ends,
whatever happened. When no X display can be had, main() exits with 77 (skipped).

Stable API (other test files rely on it):
  main(*cases)                                   run cases, exit 0 / 1 / 77
  skip(reason)                                   end the whole file as skipped
  program(name, *fallback_globs)                 path of a built program (TALVO_E2E_<NAME>)
  read_text(path), read_bytes(path)              a file's text or bytes; None while it cannot be read
  Session.env, .root, .home, .config_home, .data_home, .runtime_dir, .display
  Session.start(argv, env=None, name=None) -> Program
  Session.start_probe(*windows, args=(), env=None) -> Probe
  Session.run(argv, check=True, timeout=30, env=None) -> stdout text (a command under the session's env)
  Session.accessibility_env() -> {var: value}    the accessibility bridge on, with a bus of the session's own
  Session.find_windows(title=None, wm_class=None, visible=True) -> [window id]
  Session.wait_window(title=None, wm_class=None, timeout=20, visible=True) -> window id
  Session.wait_no_window(title=None, wm_class=None, timeout=20)
  Session.window_title(wid), .wm_class(wid) -> (name, class), .xprop(wid, prop) -> text or None
  Session.xprop_numbers(wid, prop) -> [int] (a CARDINAL property such as _NET_WM_ICON)
  Session.geometry(wid) -> dict(x, y, width, height, map_state)
  Session.focus(wid), .key(*keys, wid=None), .type_text(text, wid=None), .click(wid, x, y)
  Session.request_close(wid)                     WM_DELETE_WINDOW, as a window manager sends it
  Session.clipboard(selection="clipboard") -> text
  Session.screenshot(wid, name) -> path;  image_colours(path) -> number of distinct colours
  Session.pixel(path, x, y) -> (r, g, b)
  Session.wait_until(predicate, timeout=20, what="") -> the predicate's first true value
  Session.wait_equal(get, want, timeout=20, what="") -> want, once get() gives it
  Session.stays(predicate, duration, what="")    a condition that must hold the whole time
  Session.viewable_windows() -> {window id}      every mapped child of the root (menus too)
  Program.send(obj), .events, .lines, .expect(timeout=20, since=0, **fields) -> event,
         .wait_for(predicate, timeout=20, since=0, what=""), .mark() -> index for `since`,
         .matching(since=0, **fields) -> [event], .wait_exit(timeout=20) -> code, .stop(),
         .stderr_text()
  Probe.op(name, timeout=20, **fields) -> reply,  Probe.window(label, call, **args) -> reply
"""

import ctypes
import ctypes.util
import glob
import itertools
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

SKIP_CODE = 77
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TOOLS = ("xdotool", "xprop", "xwininfo", "xdpyinfo", "xclip", "import", "identify", "convert")


class Skip(Exception):
    """The file cannot run here (no display, a tool missing)."""


def read_text(path):
    """The file's text, or None while it cannot be read (not written yet, or gone)."""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def read_bytes(path):
    """The file's bytes, or None while it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def files_holding(text, *roots):
    """The regular files below the roots (links not followed) whose bytes hold the text, as
    UTF-8 or as UTF-16 (the form web storage keeps)."""
    needles = [text.encode("utf-8"), text.encode("utf-16-le")]
    found = []
    for root in roots:
        for folder, _, names in os.walk(root):
            for name in names:
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                data = read_bytes(path) or b""
                if any(n in data for n in needles):
                    found.append(path)
    return found


def process_table():
    """Every process now running, by pid: (parent pid, process group, command name), from /proc."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                name, _, rest = f.read().partition(" (")[2].rpartition(")")
            fields = rest.split()
            table[int(entry)] = (int(fields[1]), int(fields[2]), name)
        except (OSError, IndexError, ValueError):
            continue  # gone meanwhile
    return table


def skip(reason):
    raise Skip(reason)


def program(name, *fallback_globs):
    """Path of a built program: $TALVO_E2E_<NAME>, else the newest match of a glob
    (relative to the repository) for runs started by hand."""
    path = os.environ.get("TALVO_E2E_" + name.upper())
    if path:
        return path
    found = []
    for pattern in fallback_globs or ("build/*/tests/e2e/**/" + name.lower(),):
        found += [p for p in glob.glob(os.path.join(REPO, pattern), recursive=True)
                  if os.path.isfile(p) and os.access(p, os.X_OK)]
    if not found:
        raise Skip("program %s is not built (set TALVO_E2E_%s)" % (name, name.upper()))
    return max(found, key=os.path.getmtime)


def subset(fields, event):
    """Whether every field matches: nested dicts match as subsets, callables as tests."""
    for key, want in fields.items():
        if key not in event:
            return False
        have = event[key]
        if callable(want):
            if not want(have):
                return False
        elif isinstance(want, dict):
            if not isinstance(have, dict) or not subset(want, have):
                return False
        elif have != want:
            return False
    return True


class Program:
    """A started program whose standard output is read line by line (JSON lines become
    events) and whose standard error goes to a file."""

    def __init__(self, session, argv, env, name):
        self.session = session
        self.name = name
        self.argv = list(argv)
        self.lines = []
        self.events = []
        self._cond = threading.Condition()
        self._stderr_path = os.path.join(session.root, "%s-%d.stderr" % (name, len(session.programs)))
        self._stderr = open(self._stderr_path, "w")
        self.proc = subprocess.Popen(
            self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr, env=env,
            cwd=session.root, start_new_session=True, text=True, bufsize=1)
        self.pgid = self.proc.pid
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            try:
                event = json.loads(line)
            except ValueError:
                event = None
            with self._cond:
                self.lines.append(line)
                if isinstance(event, dict):
                    self.events.append(event)
                self._cond.notify_all()
        with self._cond:
            self._cond.notify_all()

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def send(self, obj):
        text = obj if isinstance(obj, str) else json.dumps(obj)
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def mark(self):
        """An index into events: pass as `since` to look only at what comes after."""
        with self._cond:
            return len(self.events)

    def matching(self, since=0, **fields):
        with self._cond:
            return [e for e in self.events[since:] if subset(fields, e)]

    def wait_for(self, predicate, timeout=20, since=0, what="an event"):
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for event in self.events[since:]:
                    if predicate(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("%s: timed out after %ss waiting for %s" % (self.name, timeout, what))
                if self.proc.poll() is not None and not self._reader.is_alive():
                    raise AssertionError("%s exited (%s) while waiting for %s" % (self.name, self.proc.returncode, what))
                self._cond.wait(min(left, 0.2))

    def expect(self, timeout=20, since=0, **fields):
        return self.wait_for(lambda e: subset(fields, e), timeout, since, what=repr(fields))

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s did not exit within %ss" % (self.name, timeout))

    def stop(self):
        """Ends the program and everything it started (its process group)."""
        if self.proc.poll() is None:
            try:
                os.killpg(self.pgid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.pgid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            pass
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except (OSError, ValueError):
                pass
        self._stderr.close()

    def stderr_text(self):
        if not self._stderr.closed:
            self._stderr.flush()
        with open(self._stderr_path, errors="replace") as f:
            return f.read()

    # What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print when they
    # find something: a sanitizer build's e2e run fails on it even where the program went on.
    SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: ",
                       "WARNING: ThreadSanitizer")

    def sanitizer_report(self):
        """The sanitizer's report in this program's standard error, or None."""
        text = self.stderr_text()
        starts = [text.find(m) for m in self.SANITIZER_MARKS if m in text]
        if not starts:
            return None
        start = text.rfind("\n", 0, min(starts)) + 1
        return "--- %s %s\n%s" % (self.name, self.argv[0], text[start:start + 6000])

    def describe(self, last=40):
        with self._cond:
            lines = self.lines[-last:]
        return "--- %s %s (exit %s)\n--- last output:\n%s\n--- stderr (tail):\n%s" % (
            self.name, self.argv[0], self.proc.poll(), "\n".join(l[:400] for l in lines),
            self.stderr_text()[-3000:])


class Probe(Program):
    """The backend probe (tests/e2e/backend_probe): operations on stdin, answers as
    {"event": "reply", "id": n, ...}."""

    _ids = itertools.count(1)

    def begin_op(self, name, **fields):
        """Sends an operation without waiting; its reply is the event {"event": "reply", "id": <returned>}."""
        op_id = next(self._ids)
        fields.update(id=op_id, op=name)
        self.send(fields)
        return op_id

    def op(self, name, timeout=20, **fields):
        return self.expect(timeout=timeout, event="reply", id=self.begin_op(name, **fields))

    def window(self, label, call, timeout=20, **args):
        return self.op("window", timeout=timeout, label=label, call=call, args=args)

    def value(self, label, call, **args):
        """A window query's value; fails the case when the query failed."""
        reply = self.window(label, call, **args)
        assert reply["ok"], "%s.%s failed: %s" % (label, call, reply.get("error"))
        return reply.get("value")


def _x11():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    lib = ctypes.cdll.LoadLibrary(name)
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class Session:
    def __init__(self, name):
        self.name = name
        self.programs = []
        self._services = []  # (Popen, what): our own Xvfb / dbus-daemons
        self._a11y_address = None
        self.artifacts = os.environ.get("TALVO_E2E_ARTIFACTS") or os.path.join(tempfile.gettempdir(),
                                                                               "talvo-e2e-artifacts")

    # --- set-up and tear-down ---

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="talvo-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config_home = os.path.join(self.root, "config")
        self.data_home = os.path.join(self.root, "data")
        self.cache_home = os.path.join(self.root, "cache")
        self.runtime_dir = os.path.join(self.root, "runtime")
        for d in (self.home, self.config_home, self.data_home, self.cache_home, self.runtime_dir):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ)
        for var in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"):
            env.pop(var, None)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config_home, XDG_DATA_HOME=self.data_home,
                   XDG_CACHE_HOME=self.cache_home, XDG_RUNTIME_DIR=self.runtime_dir, GDK_BACKEND="x11",
                   NO_AT_BRIDGE="1", LC_ALL=env.get("LC_ALL", "C.UTF-8"))
        # The program's update check (https) goes to a proxy that is not there: no test reaches
        # the network. Loopback names are reached directly, and plain http is left alone.
        env["https_proxy"] = env["HTTPS_PROXY"] = "http://127.0.0.1:9"
        env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost,.localhost"
        self.env = env
        try:
            self._get_display()
            self._get_dbus()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _display_works(self, display):
        try:
            return subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=10).returncode == 0
        except (OSError, subprocess.TimeoutExpired):
            return False

    def _get_display(self):
        display = os.environ.get("DISPLAY")
        if display and self._display_works(display):
            self.display = display
            return
        if not shutil.which("Xvfb"):
            skip("no X display and no Xvfb")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        self._services.append((xvfb, "Xvfb"))
        number = b""
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            skip("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        if not self._display_works(self.display):
            skip("Xvfb's display %s does not answer" % self.display)
        self.env["DISPLAY"] = self.display

    def _get_dbus(self):
        if os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            return
        if not shutil.which("dbus-daemon"):
            return  # programs that need the bus will say so
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  start_new_session=True, env=self.env)
        self._services.append((daemon, "dbus-daemon"))
        address = daemon.stdout.readline().strip()
        if address:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def __exit__(self, exc_type, exc, tb):
        for p in reversed(self.programs):
            p.stop()
        try:
            self._services_stop()
            reports = [p.sanitizer_report() for p in self.programs]
            reports = [r for r in reports if r]
            if reports:
                print("a sanitizer reported an error:\n" + "\n".join(reports), flush=True)
                if exc_type is None:
                    raise AssertionError("a sanitizer reported an error (above)")
        finally:
            if os.environ.get("TALVO_E2E_KEEP"):
                print("kept", self.root)
            else:
                shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _services_stop(self):
        for proc, _ in reversed(self._services):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)

    # --- programs ---

    def start(self, argv, env=None, name=None, cls=Program):
        full_env = dict(self.env)
        full_env.update(env or {})
        p = cls(self, argv, full_env, name or os.path.basename(argv[0]))
        self.programs.append(p)
        return p

    def accessibility_env(self):
        """Variables for programs that talk to assistive technologies (pass as env= to start and
        run): the toolkit's accessibility bridge on, and an accessibility bus of this session's
        own. The desktop's bus launcher, started by a session bus that has no runtime directory,
        keeps its socket in $HOME/.cache/at-spi/, which every test session of the machine shares:
        there a program and its reader can meet another session's bus, or none."""
        if self._a11y_address is None:
            config = "/usr/share/defaults/at-spi2/accessibility.conf"
            if not shutil.which("dbus-daemon") or not os.path.exists(config):
                skip("no accessibility bus (dbus-daemon, at-spi2-core)")
            address = "unix:path=" + os.path.join(self.runtime_dir, "a11y-bus")
            # The registry it starts finds its bus the way the programs do.
            daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1",
                                       "--address=" + address],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                      start_new_session=True, env=dict(self.env, AT_SPI_BUS_ADDRESS=address))
            self._services.append((daemon, "accessibility bus"))
            self._a11y_address = daemon.stdout.readline().strip()
            if not self._a11y_address:
                raise AssertionError("the accessibility bus did not start")
        return {"NO_AT_BRIDGE": "0", "AT_SPI_BUS_ADDRESS": self._a11y_address}

    def start_probe(self, *windows, args=(), env=None):
        argv = [program("PROBE", "build/*/tests/e2e/backend_probe/backend_probe")]
        for w in windows:
            argv += ["--window", json.dumps(w)]
        probe = self.start(argv + list(args), env=env, name="backend_probe", cls=Probe)
        probe.expect(event="ready")
        return probe

    def run(self, argv, check=True, timeout=30, input=None, env=None):
        full_env = dict(self.env)
        full_env.update(env or {})
        done = subprocess.run(argv, env=full_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout, input=input)
        if check and done.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (" ".join(argv), done.returncode, done.stderr.strip()))
        return done.stdout

    def wait_until(self, predicate, timeout=20, what="a condition", interval=0.1):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
            time.sleep(interval)

    def wait_equal(self, get, want, timeout=20, what="a value", interval=0.1):
        """Waits until get() gives want: a value a program reports after an action is read
        again until it has caught up, and the failure tells the last value seen."""
        seen = []

        def caught_up():
            seen[:] = [get()]
            return seen[0] == want

        try:
            self.wait_until(caught_up, timeout, what, interval)
        except AssertionError as timed_out:
            raise AssertionError("%s: last %r, not %r" % (timed_out, seen[0] if seen else None, want)) from None
        return want

    def stays(self, predicate, duration, what="a condition", interval=0.05):
        """Checks, for `duration` seconds, that something that must not happen does not.
        Only for absences that no later event can mark; never in place of waiting for
        something that does happen."""
        deadline = time.monotonic() + duration
        while True:
            if not predicate():
                raise AssertionError("%s no longer held" % what)
            if time.monotonic() >= deadline:
                return
            time.sleep(interval)

    # --- X windows ---

    def find_windows(self, title=None, wm_class=None, visible=True):
        """Top-level client windows, by exact title and/or WM_CLASS (name or class)."""
        found = None
        if title is not None:
            found = set(self._search("--name", "^%s$" % re.escape(title), visible))
        if wm_class is not None:
            by_class = set(self._search("--class", "^%s$" % re.escape(wm_class), visible))
            by_class |= set(self._search("--classname", "^%s$" % re.escape(wm_class), visible))
            found = by_class if found is None else found & by_class
        if found is None:
            raise ValueError("find_windows needs a title or a class")
        # GTK's client leader and other helpers carry the class but no title and are not
        # mapped; a title search already leaves them out.
        if title is None:
            found = {w for w in found if self.window_title(w)}
        return sorted(found)

    def _search(self, flag, pattern, visible):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + [flag, pattern]
        # xdotool walks the window tree; a window destroyed during the walk (a program making
        # or dropping a helper window) ends the search with an X error and nothing found, so
        # such a search is made again.
        for _ in range(10):
            done = subprocess.run(argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                  timeout=30)
            if "X Error" not in done.stderr:
                break
        return [int(w) for w in done.stdout.split()]

    def wait_window(self, title=None, wm_class=None, timeout=20, visible=True):
        found = self.wait_until(lambda: self.find_windows(title, wm_class, visible), timeout,
                                "a window titled %r of class %r" % (title, wm_class))
        return found[0]

    def wait_no_window(self, title=None, wm_class=None, timeout=20):
        self.wait_until(lambda: not self.find_windows(title, wm_class, visible=True), timeout,
                        "no window titled %r of class %r" % (title, wm_class))

    def window_title(self, wid):
        return self.run(["xdotool", "getwindowname", str(wid)], check=False).rstrip("\n")

    def xprop(self, wid, prop):
        out = self.run(["xprop", "-id", str(wid), prop], check=False)
        if "=" not in out:
            return None  # "not found", "no such atom"
        return out.split("=", 1)[1].strip()

    def xprop_numbers(self, wid, prop):
        """A 32-bit CARDINAL property as a list of numbers ([] when absent)."""
        out = self.run(["xprop", "-id", str(wid), "-f", prop, "32c", " = $0+\n", prop], check=False)
        if "=" not in out:
            return []
        return [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]

    def wm_class(self, wid):
        value = self.xprop(wid, "WM_CLASS") or ""
        names = re.findall(r'"([^"]*)"', value)
        return tuple(names) if len(names) == 2 else None

    def viewable_windows(self):
        """Every mapped child of the root window, override-redirect ones (menus) too."""
        found = set()
        for line in self.run(["xwininfo", "-root", "-children"], check=False).splitlines():
            m = re.match(r"\s*(0x[0-9a-f]+) ", line)
            if m:
                wid = int(m.group(1), 16)
                out = self.run(["xwininfo", "-id", str(wid)], check=False)
                if "Map State: IsViewable" in out:
                    found.add(wid)
        return found

    def geometry(self, wid):
        out = self.run(["xwininfo", "-id", str(wid)])
        def number(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return {"x": number("Absolute upper-left X"), "y": number("Absolute upper-left Y"),
                "width": number("Width"), "height": number("Height"),
                "map_state": re.search(r"Map State:\s+(\w+)", out).group(1)}

    def focused_window(self):
        out = self.run(["xdotool", "getwindowfocus"], check=False).strip()
        return int(out) if out.isdigit() else None

    def focus(self, wid):
        """Gives wid the keyboard focus and waits until the X server says it has it, so keys
        sent next go there even on a busy machine."""
        def focused():
            if self.focused_window() == wid:
                return True
            self.run(["xdotool", "windowfocus", str(wid)], check=False, timeout=10)
            return self.focused_window() == wid
        self.wait_until(focused, timeout=20, what="window %d to have the keyboard focus" % wid, interval=0.2)

    def key(self, *keys, wid=None):
        if wid is not None:
            self.focus(wid)
        self.run(["xdotool", "key", "--clearmodifiers", "--delay", "60"] + list(keys))

    def type_text(self, text, wid=None):
        if wid is not None:
            self.focus(wid)
        self.run(["xdotool", "type", "--delay", "30", text])

    def click(self, wid, x, y, button=1):
        self.run(["xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", str(button)])

    def request_close(self, wid):
        """Sends WM_DELETE_WINDOW, as a window manager does for the close button."""
        x = _x11()
        dpy = x.XOpenDisplay(self.display.encode())
        if not dpy:
            raise AssertionError("cannot open display " + self.display)
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = wid
            event.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            x.XSendEvent(dpy, wid, 0, 0, ctypes.byref(event))
            x.XFlush(dpy)
        finally:
            x.XCloseDisplay(dpy)

    def clipboard(self, selection="clipboard"):
        return self.run(["xclip", "-o", "-selection", selection], check=False, timeout=10)

    def screenshot(self, wid, name):
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, "%s-%s.png" % (self.name, name))
        self.run(["import", "-window", str(wid), path])
        return path

    def image_colours(self, path):
        return int(self.run(["identify", "-format", "%k", path]).strip())

    def pixel(self, path, x, y):
        """The (r, g, b) of one pixel of an image."""
        out = self.run(["convert", path, "-format", "%%[fx:int(255*p{%d,%d}.r)],%%[fx:int(255*p{%d,%d}.g)],"
                        "%%[fx:int(255*p{%d,%d}.b)]" % (x, y, x, y, x, y), "info:"])
        return tuple(int(v) for v in out.strip().split(","))


def _preflight():
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        skip("missing tools: " + ", ".join(missing))


def main(*cases):
    """Runs each case in a session of its own; exits 0 when all pass, 1 when one fails,
    77 when the file cannot run here."""
    only = set(sys.argv[1:])
    passed = failed = 0
    try:
        _preflight()
        for case in cases:
            if only and case.__name__ not in only:
                continue
            started = time.monotonic()
            session = None
            try:
                with Session(case.__name__) as session:
                    try:
                        case(session)
                    except Skip:
                        raise
                    except BaseException:
                        traceback.print_exc()
                        for p in session.programs:
                            print(p.describe(), flush=True)
                        raise
                passed += 1
                print("PASS %s (%.1fs)" % (case.__name__, time.monotonic() - started), flush=True)
            except Skip:
                raise
            except KeyboardInterrupt:
                raise
            except BaseException:
                failed += 1
                print("FAIL %s (%.1fs)" % (case.__name__, time.monotonic() - started), flush=True)
    except Skip as why:
        print("SKIP: %s" % why, flush=True)
        sys.exit(SKIP_CODE)
    print("%d passed, %d failed" % (passed, failed), flush=True)
    sys.exit(1 if failed else 0)
