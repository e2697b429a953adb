"""Reads a WebKitGTK page from outside through WebKit's own remote inspector: a program
started with page_inspector.env(port) serves its pages' inspector on 127.0.0.1:port, and
evaluate() runs an expression in the page whose address begins with a given prefix.

A WebSocket client of its own (the standard's handshake and text frames only), so the tests
need nothing beyond Python."""

import base64
import html
import json
import os
import re
import socket
import struct
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def env(port):
    return {"WEBKIT_INSPECTOR_HTTP_SERVER": "127.0.0.1:%d" % port}


def targets(port):
    """[(page address, socket path)] of the inspectable pages; [] while none answers."""
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/" % port, timeout=3) as r:
            page = r.read().decode("utf-8", "replace")
    except OSError:
        return []
    found = []
    for row in page.split("<tr>")[1:]:
        url = re.search(r'class="targeturl">([^<]*)<', row)
        path = re.search(r"'(/socket/[^']+)'", row)
        if url and path:
            found.append((html.unescape(url.group(1)), path.group(1)))
    return found


class _Socket:
    def __init__(self, port, path):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                           % (path, port, key)).encode())
        buf = b""
        while b"\r\n\r\n" not in buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise OSError("the inspector closed the connection")
            buf += chunk
        head, self.buf = buf.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise OSError("no WebSocket: %r" % head[:80])

    def close(self):
        self.sock.close()

    def send(self, obj):
        data = json.dumps(obj).encode()
        mask = os.urandom(4)
        n = len(data)
        size = bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n) if n < 65536 \
            else bytes([0x80 | 127]) + struct.pack(">Q", n)
        self.sock.sendall(bytes([0x81]) + size + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _need(self, n):
        while len(self.buf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError("the inspector closed the connection")
            self.buf += chunk

    def receive(self):
        self._need(2)
        n, off = self.buf[1] & 0x7F, 2
        if n == 126:
            self._need(4)
            n, off = struct.unpack(">H", self.buf[2:4])[0], 4
        elif n == 127:
            self._need(10)
            n, off = struct.unpack(">Q", self.buf[2:10])[0], 10
        self._need(off + n)
        text, self.buf = self.buf[off:off + n], self.buf[off + n:]
        return json.loads(text.decode("utf-8", "replace"))


def evaluate(port, url_prefix, expression):
    """The value of the expression in the first page whose address begins with url_prefix;
    None when no such page answers (yet)."""
    return evaluate_in(port, lambda url: url.startswith(url_prefix), expression)


def evaluate_all(port, url_prefix, expression):
    """The value of the expression in every page whose address begins with url_prefix, in the
    inspector's order (None for a page that does not answer)."""
    return [evaluate_at(port, path, expression) for url, path in targets(port) if url.startswith(url_prefix)]


def evaluate_in(port, accept, expression):
    """The value of the expression in the first page whose address accept(address) takes."""
    for url, path in targets(port):
        if accept(url):
            return evaluate_at(port, path, expression)
    return None


def evaluate_at(port, path, expression):
    """The value of the expression in the page at the inspector's socket path."""
    try:
        ws = _Socket(port, path)
    except OSError:
        return None
    try:
        # A page target answers through the Target domain, once it has announced itself.
        while True:
            message = ws.receive()
            if message.get("method") == "Target.targetCreated":
                target = message["params"]["targetInfo"]["targetId"]
                break
        inner = {"id": 2, "method": "Runtime.evaluate",
                 "params": {"expression": expression, "returnByValue": True}}
        ws.send({"id": 1, "method": "Target.sendMessageToTarget",
                 "params": {"targetId": target, "message": json.dumps(inner)}})
        while True:
            message = ws.receive()
            if message.get("method") != "Target.dispatchMessageFromTarget":
                continue
            answer = json.loads(message["params"]["message"])
            if answer.get("id") == 2:
                return answer.get("result", {}).get("result", {}).get("value")
    except (OSError, ValueError, KeyError):
        return None
    finally:
        ws.close()
