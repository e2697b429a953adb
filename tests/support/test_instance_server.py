#!/usr/bin/env python3
"""A Talvo instance's server for the end-to-end tests, on loopback over HTTPS: the sign-in
endpoints (a magic-link secret that works once, the user's record for a bearer token it
issued, refreshes), the settings rows, the conversation calls, and one outside tool to
connect (its consent page's address, the outcome of a receipt), as docs/front.md lists them. Pages of the embedded front call it from their own origin, so it answers CORS
preflights for any origin. Each request (method, path, headers, JSON body) is written as a
JSON line to the log file. It prints its port on standard output once it listens.

    test_instance_server.py --cert server.pem --key server.key --log requests.log \
        --secret SECRET [--secret ...] [--address 127.0.0.1] [--port N]
"""

import argparse
import base64
import http.server
import itertools
import json
import threading

import https_serving
import time

USER = {"id": "u-1", "email": "camille.martin@exemple.fr", "name": "Camille Martin", "role": "member"}
TOOL = {"provider": "agenda", "name": "Agenda partagé", "connected": False}
CONNECTED = "Agenda partagé est connecté à votre compte."


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def jwt(claims):
    """A JWT as the front reads it (`exp`, `sid`); nothing here checks its signature."""
    head = b64url(json.dumps({"alg": "none", "typ": "JWT"}).encode())
    return "%s.%s.test" % (head, b64url(json.dumps(claims).encode()))


class Instance:
    def __init__(self, secrets, log_path, address):
        self.address = address
        self.lock = threading.Lock()
        self.secrets = set(secrets)
        self.access = set()
        self.refresh = set()
        self.counter = itertools.count(1)
        self.log_path = log_path

    def new_pair(self):
        n = next(self.counter)
        access = jwt({"sub": USER["id"], "sid": "session-%d" % n, "exp": int(time.time()) + 3600})
        refresh = "refresh-%d" % n
        self.access.add(access)
        self.refresh.add(refresh)
        return {"access_token": access, "refresh_token": refresh}

    def log(self, entry):
        with open(self.log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def answer(self, method, path, headers, body):
        """(status, JSON value or None) for one request, under the lock."""
        bare = path.split("?", 1)[0]
        token = headers.get("authorization", "")
        authorised = token.startswith("Bearer ") and token[7:] in self.access
        if method == "POST" and bare == "/api/auth/magic-link/validate":
            secret = body.get("secret") if isinstance(body, dict) else None
            if secret not in self.secrets:
                return 401, {"code": "unauthorized"}
            self.secrets.discard(secret)
            return 200, dict(self.new_pair(), intent="login")
        if method == "POST" and bare == "/api/auth/magic-link":
            return 204, None
        if method == "POST" and bare == "/api/auth/refresh":
            token = body.get("refresh_token") if isinstance(body, dict) else None
            if token not in self.refresh:
                return 401, {"code": "unauthorized"}
            self.refresh.discard(token)
            return 200, self.new_pair()
        if not authorised:
            return 401, {"code": "unauthorized"}
        if method == "GET" and bare == "/api/auth/me":
            return 200, USER
        if method == "GET" and bare == "/db/settings":
            return 200, []
        if method == "GET" and bare == "/api/auth/connections":
            return 200, [TOOL]
        if method == "POST" and bare == "/api/auth/connections/%s/start" % TOOL["provider"]:
            return 200, {"url": "https://%s/consent/%s" % (self.address, TOOL["provider"])}
        if method == "POST" and bare == "/api/auth/connections/result":
            receipt = body.get("receipt") if isinstance(body, dict) else None
            if not receipt:
                return 400, {"code": "invalid"}
            return 200, {"tone": "success", "message": CONNECTED}
        if method == "GET" and bare == "/api/search":
            return 200, {"results": []}
        if method == "POST" and bare == "/api/conversations":
            return 201, {"key": "conv-%d" % next(self.counter)}
        if method == "POST" and bare.startswith("/api/conversations/") and bare.endswith("/messages"):
            return 201, {}
        return 404, {"code": "not_found"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--secret", action="append", default=[])
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    instance = Instance(args.secret, args.log, args.address)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def cors(self):
            origin = self.headers.get("Origin")
            if origin:
                self.send_header("Access-Control-Allow-Origin", origin)
                self.send_header("Vary", "Origin")

        def do_OPTIONS(self):
            self.send_response(204)
            self.cors()
            self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE")
            self.send_header("Access-Control-Allow-Headers", "authorization, content-type")
            self.send_header("Access-Control-Max-Age", "600")
            self.send_header("Content-Length", "0")
            self.end_headers()

        def handle_request(self):
            length = int(self.headers.get("Content-Length") or 0)
            raw = self.rfile.read(length) if length else b""
            try:
                body = json.loads(raw) if raw else None
            except ValueError:
                body = raw.decode("utf-8", "replace")
            headers = {k.lower(): v for k, v in self.headers.items()}
            with instance.lock:
                instance.log({"method": self.command, "path": self.path, "headers": headers, "body": body})
                status, value = instance.answer(self.command, self.path, headers, body)
            data = b"" if value is None else json.dumps(value).encode()
            self.send_response(status)
            self.cors()
            if value is not None:
                self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = handle_request

    https_serving.serve(args.address, args.port, Handler, args.cert, args.key)


if __name__ == "__main__":
    main()
