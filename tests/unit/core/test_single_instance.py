#!/usr/bin/env python3
"""The single-instance guard with real processes: forwarding, stale sockets, races,
identifiers, a peer of another user, hostile peers, a frozen running copy, bytes that are
not UTF-8, planted links and runtime directories that cannot serve."""
import fcntl
import json
import os
import pwd
import queue
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROBE = sys.argv.pop(1)

# A second start against a running copy that answers takes milliseconds; this bound only has
# to stay below the second copy's own deadline, which a stalled listener would exhaust, with
# room for a sanitizer build on a loaded machine.
PROMPT = 2.5
# The second copy gives up on a running copy that does not answer after a few seconds.
HANDOVER_DEADLINE = 3.0


def u32(value):
    return struct.pack("<I", value)


def frame(body):
    return u32(len(body)) + body


def string(value):
    return u32(len(value)) + value


def handoff(*args, cwd=b"/", token=b""):
    """A well-formed frame, as a real second start sends it (the program path first)."""
    strings = [PROBE.encode(), *args]
    return frame(os.urandom(16) + u32(len(strings)) + b"".join(string(a) for a in strings) + string(cwd) +
                 string(token))


# Matches the reader's bound on a frame's body.
MAX_BODY = 1 << 20
# Other users' processes run as this one; switching to it needs root.
OTHER_USER = "nobody"
NEEDS_ROOT = "needs root to run a process as another user; not run here"
# The system's Python is reachable by every user, a virtual environment's may not be.
USER_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

# A peer that sends one frame (hex in argv[2]) and prints what came back before the close.
SEND_AND_READ = """
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.settimeout(5)
try:
    s.sendall(bytes.fromhex(sys.argv[2]))
    print(s.recv(16).hex())
except OSError as e:
    print("closed: %s" % e.__class__.__name__)
"""

# A running copy of another user: as root it takes the lock (given to that user or not) and
# binds the socket, then becomes the other user and listens, so that a peer's credentials
# name that user. It prints "ready", then, once its stdin closes, how many bytes it received.
FAKE_FIRST_COPY = """
import fcntl, os, pwd, socket, sys, threading
lock_path, socket_path, give_lock = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
user = pwd.getpwnam(sys.argv[4])
lock = open(lock_path, "w")
if give_lock:
    os.chown(lock_path, user.pw_uid, user.pw_gid)
fcntl.flock(lock, fcntl.LOCK_EX)
server = socket.socket(socket.AF_UNIX)
server.bind(socket_path)
os.setgid(user.pw_gid)
os.setuid(user.pw_uid)
server.listen(16)
received = []
def serve():
    while True:
        conn, _ = server.accept()
        conn.settimeout(5)
        try:
            while chunk := conn.recv(65536):
                received.append(len(chunk))
        except OSError:
            pass
threading.Thread(target=serve, daemon=True).start()
print("ready", flush=True)
sys.stdin.read()
print(sum(received), flush=True)
"""


# A launch id of all ones: a reader that took its first bytes for the argument count would
# find 0xFFFFFFFF arguments.
ONES_ID = b"\xff" * 16

# What a hostile or broken peer sends before going quiet while keeping its connection.
HOSTILE_FRAMES = {
    "argument count 0xFFFFFFFF": frame(ONES_ID + u32(0xFFFFFFFF)),
    "argument count 400 M": frame(ONES_ID + u32(400_000_000) + bytes(8)),
    "argument longer than the frame": frame(ONES_ID + u32(1) + u32(0xFFFFFFF0) + b"abcd"),
    "argument of 1,000 bytes in a frame carrying 4": frame(ONES_ID + u32(1) + u32(1000) + b"abcd"),
    "frame announcing 1,000 bytes carrying 4": u32(1000) + b"abcd",
    "frame over the size limit": u32(0xFFFFFFFF),
    "header cut short": b"\x10\x00",
    "silent connection": b"",
}


class Copy:
    def __init__(self, env, args=(), cwd=None, user=None):
        kwargs = {}
        if user is not None:
            kwargs["user"] = user
        self.proc = subprocess.Popen([PROBE, *args], env=env, cwd=cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def line(self, timeout=10.0):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output from the probe") from None

    def silent(self, timeout):
        try:
            self.lines.get(timeout=timeout)
            return False
        except queue.Empty:
            return True

    def wait(self, timeout=10.0):
        return self.proc.wait(timeout=timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class SingleInstance(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        os.chmod(self.dir, 0o700)
        # Where the private fallback directory goes: this test's own.
        self.tmp = tempfile.mkdtemp()
        self.fallback = os.path.join(self.tmp, f"host-runtime-{os.getuid()}")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, PROBE_ID="com.example.probe", TMPDIR=self.tmp)
        self.copies = []
        self.peers = []

    def tearDown(self):
        for c in self.copies:
            c.stop()
        for p in self.peers:
            p.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self, *args, env=None, **kw):
        c = Copy(env or self.env, args, **kw)
        self.copies.append(c)
        return c

    def socket_path(self, directory=None):
        return os.path.join(directory or self.dir, "com.example.probe.sock")

    def peer(self, path=None):
        s = socket.socket(socket.AF_UNIX)
        s.connect(path or self.socket_path())
        self.peers.append(s)
        return s

    def assert_handed_over_once(self, first, *args, env=None):
        """A real second start is handed over promptly, exactly once, and the first copy lives on."""
        second = self.start(*args, env=env)
        self.assertEqual(second.wait(timeout=PROMPT), 0)
        self.assertEqual(json.loads(first.line(timeout=PROMPT))["args"][1:], list(args))
        self.assertTrue(first.silent(0.3), "a second start was delivered more than once")
        self.assertIsNone(first.proc.poll(), "the running copy ended")

    def test_second_start_forwards_arguments_and_exits_0(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        second = self.start("talvo://new", "x y", cwd="/tmp")
        self.assertEqual(second.wait(), 0)
        got = json.loads(first.line())
        self.assertEqual(got["args"][1:], ["talvo://new", "x y"])
        self.assertTrue(got["args"][0].endswith("single_instance_probe"))
        self.assertEqual(got["cwd"], "/tmp")
        # The socket is owner-only.
        mode = os.stat(os.path.join(self.dir, "com.example.probe.sock")).st_mode
        self.assertEqual(mode & 0o077, 0)

    def test_stale_socket_is_replaced(self):
        path = os.path.join(self.dir, "com.example.probe.sock")
        s = socket.socket(socket.AF_UNIX)
        s.bind(path)
        s.close()  # left behind as by a crash: nobody listens
        first = self.start()
        self.assertEqual(first.line(), "ready")
        second = self.start("again")
        self.assertEqual(second.wait(), 0)
        self.assertEqual(json.loads(first.line())["args"][1:], ["again"])

    def test_simultaneous_starts_end_up_as_one(self):
        copies = [self.start(str(i)) for i in range(4)]
        # Three hand over and end, however long a busy machine takes to start them.
        deadline = time.monotonic() + 20
        while sum(c.proc.poll() is None for c in copies) > 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        running = [c for c in copies if c.proc.poll() is None]
        self.assertEqual(len(running), 1)
        for c in copies:
            if c is not running[0]:
                self.assertEqual(c.wait(), 0)
        self.assertEqual(running[0].line(), "ready")
        received = sorted(json.loads(running[0].line())["args"][1] for _ in range(3))
        self.assertEqual(len(received), 3)

    def test_other_identifier_never_meets_the_running_copy(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        other = self.start(env=dict(self.env, PROBE_ID="com.example.other"))
        self.assertEqual(other.line(), "ready")
        self.assertIsNone(other.proc.poll())

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run a copy as another user")
    def test_peer_of_another_user_is_refused(self):
        os.chmod(self.dir, 0o777)
        first = self.start()
        self.assertEqual(first.line(), "ready")
        # Open the door as a careless set-up would; the peer check must still hold.
        os.chmod(os.path.join(self.dir, "com.example.probe.sock"), 0o666)
        os.chmod(os.path.join(self.dir, "com.example.probe.lock"), 0o666)
        nobody = pwd.getpwnam("nobody").pw_uid
        intruder = self.start("talvo://auth/login?cloud=x#secret=abc", user=nobody, cwd="/")
        self.assertNotEqual(intruder.wait(timeout=20), 0)
        self.assertTrue(first.silent(0.5), "the running copy received another user's arguments")

    @unittest.skipUnless(os.geteuid() == 0, NEEDS_ROOT)
    def test_listener_ignores_a_peer_of_another_user(self):
        # The other user's process sends a well-formed message itself: no second copy whose
        # own check would stop it first.
        os.chmod(self.dir, 0o777)
        first = self.start()
        self.assertEqual(first.line(), "ready")
        os.chmod(self.socket_path(), 0o666)
        message = handoff(b"talvo://auth/login?cloud=x#secret=abc")
        done = subprocess.run([USER_PYTHON, "-c", SEND_AND_READ, self.socket_path(), message.hex()],
                              user=OTHER_USER, capture_output=True, text=True, timeout=20)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotEqual(done.stdout.strip(), bytes([ord("k")]).hex(), "another user's message was acknowledged")
        self.assertTrue(first.silent(0.5), "the running copy acted on another user's message")
        self.assert_handed_over_once(first, "talvo://after-intruder")

    @unittest.skipUnless(os.geteuid() == 0, NEEDS_ROOT)
    def test_second_copy_sends_nothing_to_a_listener_of_another_user(self):
        for name, give_lock in (("the lock is the other user's too", True), ("the lock is ours", False)):
            with self.subTest(name):
                directory = tempfile.mkdtemp(dir=self.dir)
                fake = subprocess.Popen(
                    [USER_PYTHON, "-c", FAKE_FIRST_COPY, os.path.join(directory, "com.example.probe.lock"),
                     self.socket_path(directory), "1" if give_lock else "0", OTHER_USER],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                try:
                    self.assertEqual(fake.stdout.readline().strip(), "ready")
                    second = self.start("talvo://auth/login?cloud=x#secret=abc",
                                        env=dict(self.env, XDG_RUNTIME_DIR=directory))
                    self.assertNotEqual(second.wait(timeout=HANDOVER_DEADLINE + 5), 0)
                    self.assertIn("another user", second.proc.stderr.read())
                    received, _ = fake.communicate(timeout=10)
                    self.assertEqual(received.strip(), "0", "the other user's listener received bytes")
                finally:
                    if fake.poll() is None:
                        fake.kill()
                        fake.wait()

    def test_frame_over_the_size_bound_is_dropped(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        # Well-formed, one byte over the bound: the body is read no further.
        fixed = len(handoff(b"talvo://too-big", b"")) - 4
        message = handoff(b"talvo://too-big", b"x" * (MAX_BODY + 1 - fixed))
        self.assertEqual(len(message), 4 + MAX_BODY + 1)
        s = self.peer()
        s.settimeout(5)
        try:
            s.sendall(message)
            answer = s.recv(16)
        except OSError:
            answer = b""
        self.assertEqual(answer, b"", "a frame over the bound was acknowledged")
        self.assert_handed_over_once(first, "talvo://after-too-big")

    def test_hostile_peers_neither_end_nor_stall_the_running_copy(self):
        for name, data in HOSTILE_FRAMES.items():
            with self.subTest(name):
                first = self.start()
                self.assertEqual(first.line(), "ready")
                self.peer().sendall(data)
                self.assert_handed_over_once(first, "talvo://after", name)
                first.stop()

    def test_many_idle_connections_at_once(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        for _ in range(40):
            self.peer()
        self.assert_handed_over_once(first, "talvo://after-idle")

    def test_peer_that_trickles_one_byte_at_a_time(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        s = self.peer()
        stop = threading.Event()

        def trickle():
            # A plausible frame, one byte at a time, for as long as the connection lasts.
            data = frame(bytes(16) + u32(1) + u32(300) + b"x" * 300 + u32(0) + u32(0))
            for b in data:
                if stop.wait(0.02):
                    return
                try:
                    s.send(bytes([b]))
                except OSError:
                    return

        t = threading.Thread(target=trickle, daemon=True)
        t.start()
        try:
            self.assert_handed_over_once(first, "talvo://after-trickle")
        finally:
            stop.set()
            t.join()

    def test_listener_outlives_running_out_of_descriptors(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        first.proc.stdin.write("exhaust-fds\n")
        first.proc.stdin.flush()
        self.assertEqual(first.line(), "exhausted")
        self.peer()  # the listener cannot accept it now
        second = self.start("talvo://after-emfile")
        self.assertTrue(first.silent(0.3))
        first.proc.stdin.write("release-fds\n")
        first.proc.stdin.flush()
        self.assertEqual(first.line(), "released")
        self.assertEqual(second.wait(timeout=HANDOVER_DEADLINE + 1), 0)
        self.assertEqual(json.loads(first.line())["args"][1:], ["talvo://after-emfile"])
        self.assert_handed_over_once(first, "talvo://after-release")

    def test_frozen_running_copy(self):
        """A copy that holds the lock and the socket but never accepts, or never reads: the
        second start gives up within its deadline, non-zero, and sends its message once."""
        for mode in ("never accepts", "never reads"):
            with self.subTest(mode):
                directory = tempfile.mkdtemp(dir=self.dir)
                lock = open(os.path.join(directory, "com.example.probe.lock"), "w")
                fcntl.flock(lock, fcntl.LOCK_EX)
                server = socket.socket(socket.AF_UNIX)
                server.bind(self.socket_path(directory))
                server.listen(16)
                held = []
                stop = threading.Event()

                def accept_and_hold():
                    server.settimeout(0.05)
                    while not stop.is_set():
                        try:
                            held.append(server.accept()[0])
                        except socket.timeout:
                            pass

                holder = threading.Thread(target=accept_and_hold, daemon=True)
                if mode == "never reads":
                    holder.start()
                second = self.start("talvo://frozen", env=dict(self.env, XDG_RUNTIME_DIR=directory))
                code = second.wait(timeout=HANDOVER_DEADLINE + 10)
                stop.set()
                if holder.is_alive():
                    holder.join()
                self.assertNotEqual(code, 0)
                self.assertIn("running copy", second.proc.stderr.read())
                # Now collect everything the second copy sent, whether accepted yet or not.
                server.settimeout(0)
                while True:
                    try:
                        held.append(server.accept()[0])
                    except (BlockingIOError, socket.timeout):
                        break
                received = b""
                for conn in held:
                    conn.settimeout(1)
                    while chunk := conn.recv(65536):
                        received += chunk
                    conn.close()
                self.assertLessEqual(received.count(b"talvo://frozen"), 1)
                server.close()
                lock.close()

    def test_start_that_gave_up_on_a_frozen_copy_is_never_acted_on(self):
        """The running copy is frozen while a second start hands over: that start gives up with an
        error, and the copy, running again, does not act on it later; the user's retry is acted
        on, once."""
        first = self.start()
        self.assertEqual(first.line(), "ready")
        os.kill(first.proc.pid, signal.SIGSTOP)
        try:
            gave_up = self.start("talvo://retried")
            self.assertEqual(gave_up.wait(timeout=HANDOVER_DEADLINE + 10), 101)
            self.assertIn("running copy", gave_up.proc.stderr.read())
        finally:
            os.kill(first.proc.pid, signal.SIGCONT)
        retry = self.start("talvo://retried")
        self.assertEqual(retry.wait(timeout=PROMPT), 0)
        # A later start comes after everything the copy acts on from before it.
        barrier = self.start("talvo://barrier")
        self.assertEqual(barrier.wait(timeout=PROMPT), 0)
        acted = []
        while not acted or acted[-1] != ["talvo://barrier"]:
            acted.append(json.loads(first.line(timeout=PROMPT))["args"][1:])
        self.assertEqual(acted, [["talvo://retried"], ["talvo://barrier"]])

    def test_arguments_and_directory_that_are_not_utf8_arrive_intact(self):
        first = self.start()
        self.assertEqual(first.line(), "ready")
        args = [b"\xff\xfe", b"caf\xe9", b"talvo://x?\xc3\x28", b""]
        cwd = os.path.join(self.tmp.encode(), b"d\xff")
        os.mkdir(cwd)
        second = self.start(*args, cwd=cwd)
        self.assertEqual(second.wait(), 0)
        got = json.loads(first.line())
        self.assertEqual([bytes.fromhex(h) for h in got["args_hex"][1:]], args)
        self.assertEqual(bytes.fromhex(got["cwd_hex"]), cwd)

    def test_lock_link_is_not_followed(self):
        for name, target_exists in (("link to a file elsewhere", True), ("link to a missing file", False)):
            with self.subTest(name):
                directory = tempfile.mkdtemp(dir=self.dir)
                target = os.path.join(self.tmp, "elsewhere")
                if target_exists:
                    with open(target, "w") as f:
                        f.write("keep")
                lock_path = os.path.join(directory, "com.example.probe.lock")
                os.symlink(target, lock_path)
                env = dict(self.env, XDG_RUNTIME_DIR=directory)
                first = self.start(env=env)
                self.assertEqual(first.line(), "ready")
                self.assert_handed_over_once(first, "talvo://after-link", env=env)
                self.assertTrue(os.path.islink(lock_path))
                if target_exists:
                    with open(target) as f:
                        self.assertEqual(f.read(), "keep")
                        fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)  # nobody holds it through the link
                    os.unlink(target)
                else:
                    self.assertFalse(os.path.lexists(target))
                first.stop()

    def test_runtime_directory_that_cannot_serve(self):
        """Each still gives a first copy that answers a second start: through a short path to
        the runtime directory, or from a private directory of the user's own."""

        def too_long(base):
            path = os.path.join(base, "r" * 60, "u" * 60)  # no socket address holds it
            os.makedirs(path, mode=0o700)
            return path

        def a_file(base):
            path = os.path.join(base, "a-file")
            open(path, "w").close()
            return path

        def directory_at(name):
            def make(base):
                os.mkdir(os.path.join(base, name))
                return base
            return make

        cases = [
            ("path too long for a socket address", too_long, "runtime"),
            ("missing", lambda base: os.path.join(base, "missing"), "fallback"),
            ("a file", a_file, "fallback"),
            ("directory at the socket path", directory_at("com.example.probe.sock"), "fallback"),
            ("directory at the lock path", directory_at("com.example.probe.lock"), "fallback"),
            ("unset", lambda base: None, "fallback"),
        ]
        for name, make, where in cases:
            with self.subTest(name):
                runtime = make(tempfile.mkdtemp(dir=self.dir))
                env = dict(self.env)
                if runtime is None:
                    del env["XDG_RUNTIME_DIR"]
                else:
                    env["XDG_RUNTIME_DIR"] = runtime
                first = self.start(env=env)
                self.assertEqual(first.line(), "ready")
                self.assert_handed_over_once(first, "talvo://after", name, env=env)
                home = runtime if where == "runtime" else self.fallback
                self.assertTrue(stat.S_ISSOCK(os.stat(self.socket_path(home)).st_mode))
                if where == "fallback":
                    st = os.lstat(self.fallback)
                    self.assertTrue(stat.S_ISDIR(st.st_mode))
                    self.assertEqual(stat.S_IMODE(st.st_mode), 0o700)
                    self.assertEqual(st.st_uid, os.getuid())
                first.stop()
                shutil.rmtree(self.fallback, ignore_errors=True)

    def test_without_any_usable_place_the_program_still_starts(self):
        os.mkdir(self.fallback, 0o755)  # not private: no place to trust
        os.chmod(self.fallback, 0o755)
        env = dict(self.env, XDG_RUNTIME_DIR=os.path.join(self.dir, "missing"))
        first = self.start(env=env)
        self.assertEqual(first.line(), "ready")
        self.assertIsNone(first.proc.poll())
        self.assertEqual(os.listdir(self.fallback), [])


if __name__ == "__main__":
    unittest.main()
