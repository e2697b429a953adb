#!/usr/bin/env python3
"""Where a window's pages may go: the local origin exactly, outside pages in frames only,
never a loopback listener or another address of the local scheme in the top frame. Seen from a loopback HTTP server the test runs
and from the windows' pixels."""

import http.server
import json
import threading
import urllib.parse

import harness

LOCAL = "app://talvo.localhost"
FRAME_GREEN = (0, 160, 0)
PAGE_BLUE = (40, 40, 160)


class Listener:
    """An HTTP server on 127.0.0.1 that records every request it receives."""

    def __init__(self):
        self.requests = []
        self._lock = threading.Lock()
        listener = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with listener._lock:
                    listener.requests.append({"path": self.path, "host": self.headers.get("Host")})
                body = b""
                if self.path.startswith("/frame.html"):
                    body = b"<!doctype html><body style='margin:0;background:rgb(0,160,0)'>dehors</body>"
                elif not self.path.startswith("/report"):
                    body = b"<!doctype html><title>Dehors</title><p>dehors</p>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def paths(self):
        with self._lock:
            return [r["path"] for r in self.requests]

    def reports(self):
        return [dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(p).query)) for p in self.paths()
                if p.startswith("/report")]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def shell_pages(s, *windows, env=None):
    """Windows under the shell's own navigation rule and page permissions."""
    argv = [harness.program("SHELL_PAGES_PROBE", "build/*/tests/e2e/shell_pages_probe/talvo-shell-pages-probe")]
    for w in windows:
        argv += ["--window", json.dumps(w)]
    probe = s.start(argv, env=env, name="shell_pages_probe", cls=harness.Probe)
    probe.expect(event="ready")
    return probe


def eval_in(probe, label, script):
    assert probe.op("eval", label=label, script=script)["ok"]


def other_addresses_of_the_local_scheme_keep_the_page(s):
    listener = Listener()
    try:
        page = "nav-report.html?report=%d" % listener.port
        probe = shell_pages(s, {"label": "main", "page": page, "title": "Sonde origine"})
        here = LOCAL + "/" + page
        # The local origin itself: the page is served and has the bridge.
        s.wait_until(lambda: listener.reports(), what="the local page's report")
        assert listener.reports() == [{"href": here, "origin": LOCAL, "bridge": "object"}], listener.reports()
        # Its report may come before its load is over: no load after this one is to come.
        probe.expect(event="load", label="main", kind="finished", url=here, timeout=30)
        # The same scheme with another host, or the host with a port or with user information:
        # nothing answers there with the front, so the navigation rule keeps the top frame
        # where it is, as for any address that is not the local origin.
        for other in ("app://sub.talvo.localhost/", "app://other.localhost/", "app://talvo.localhost:8080/",
                      "app://user@talvo.localhost/", "app://u:p@talvo.localhost/"):
            since = probe.mark()
            address = other + page
            # A moment after leaving, the page tells where it still is: a page that had gone
            # would tell nothing.
            eval_in(probe, "main", "location.href = %s; setTimeout(() => window.shellBridge.invoke("
                    "'probe.report', {page: 'stayed', href: location.href}), 1500);" % json.dumps(address))
            report = probe.expect(event="report", label="main", data={"page": "stayed"}, since=since, timeout=30)
            assert report["data"]["href"] == here, (other, report)
            assert probe.matching(event="load", label="main", since=since) == [], other
            assert probe.op("url", label="main")["value"] == here, other
        assert len(listener.reports()) == 1, listener.reports()
    finally:
        listener.close()


def frame_loads_while_the_top_frame_stays(s, host):
    """An outside page on a loopback listener at `host` shows in a sub-frame, and the top
    frame told to go to the same address stays on its page: no request leaves for it."""
    listener = Listener()
    try:
        outside = "http://%s:%d/frame.html" % (host, listener.port)
        page = "nav-frame.html?frame=" + urllib.parse.quote(outside, safe="")
        probe = shell_pages(s, {"label": "main", "page": page, "title": "Sonde cadre", "width": 600, "height": 400})
        wid = s.wait_window(title="Sonde cadre")
        # The frame's request reaches the listener and its page paints in the frame.
        s.wait_until(lambda: "/frame.html" in listener.paths(), timeout=30, what="the frame's request")
        s.wait_until(lambda: s.pixel(s.screenshot(wid, "frame"), 20, 20) == FRAME_GREEN, timeout=20,
                     what="the outside page in its frame")
        s.wait_equal(lambda: s.pixel(s.screenshot(wid, "frame-page"), 400, 300), PAGE_BLUE, what="the page around it")

        since = probe.mark()
        eval_in(probe, "main", "window.leave(%s);" % json.dumps(outside))
        report = probe.expect(event="report", label="main", data={"page": "nav-frame"}, since=since, timeout=30)
        assert report["data"]["href"] == LOCAL + "/" + page, report
        assert listener.paths() == ["/frame.html"], listener.paths()
        assert probe.op("url", label="main")["value"] == LOCAL + "/" + page
        assert probe.matching(event="load", since=since) == [], probe.matching(event="load", since=since)
    finally:
        listener.close()


def outside_frame_loads_top_frame_stays(s):
    frame_loads_while_the_top_frame_stays(s, "127.0.0.1")


def loopback_page_is_unreachable_from_a_window(s):
    # http(s)://talvo.localhost:<port> is a loopback address any local listener answers: it
    # is never the local origin. The frame shows the name does reach this listener.
    frame_loads_while_the_top_frame_stays(s, "talvo.localhost")


if __name__ == "__main__":
    harness.main(other_addresses_of_the_local_scheme_keep_the_page, outside_frame_loads_top_frame_stays,
                 loopback_page_is_unreachable_from_a_window)
