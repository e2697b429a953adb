#!/usr/bin/env python3
"""A small HTTPS server on loopback for the updater's tests: it serves the files of a
directory, answers with a bare status where a file "<name>.status" holds one, and writes
each request (path and headers) as a JSON line to "<dir>/requests.log". It prints its port
on standard output once it listens.

    https_file_server.py --root DIR --cert server.pem --key server.key [--port N]
"""

import argparse
import http.server
import json
import os
import threading

import https_serving


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_GET(self):
            with log_lock, open(os.path.join(root, "requests.log"), "a") as log:
                log.write(json.dumps({"path": self.path, "headers": {k.lower(): v for k, v in self.headers.items()}}) + "\n")
            name = self.path.split("?", 1)[0].lstrip("/")
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep):
                return self.bare(404)
            if os.path.isfile(path + ".status"):
                with open(path + ".status") as f:
                    return self.bare(int(f.read().strip()))
            if not os.path.isfile(path):
                return self.bare(404)
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            kind = "application/json" if name.endswith(".json") else "application/octet-stream"
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def bare(self, status):
            self.send_response(status)
            self.send_header("Content-Length", "0")
            self.end_headers()

    https_serving.serve("127.0.0.1", args.port, Handler, args.cert, args.key)


if __name__ == "__main__":
    main()
