#!/usr/bin/env python3
"""The single-instance guard with real processes: forwarding, stale sockets, races,
identifiers, and a peer of another user."""
import json
import os
import pwd
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROBE = sys.argv.pop(1)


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

    def line(self, timeout=5.0):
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
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, PROBE_ID="com.example.probe")
        self.copies = []

    def tearDown(self):
        for c in self.copies:
            c.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, *args, env=None, **kw):
        c = Copy(env or self.env, args, **kw)
        self.copies.append(c)
        return c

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
        time.sleep(0.5)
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


if __name__ == "__main__":
    unittest.main()
