#!/usr/bin/env python3
"""Downloads that pages start by themselves, with no click from the user: an attachment
in a frame, an attachment the top frame is sent to, a blob link with a download name
clicked by script. Each lands under a fresh name in the download directory ($HOME when
none is configured) and never replaces, deletes or writes through a link to a file that
was there; one that fails leaves nothing behind."""

import http.server
import json
import os
import stat
import threading

import harness

OLD_TIME = 1_000_000_000  # the fixture's mtime: any touch shows


def numbered(name, n):
    """A download's n-th fresh name: "a.txt", "a (1).txt", "a (2).txt", ..."""
    stem, dot, ext = name.rpartition(".")
    if n == 0:
        return name
    if not dot or not stem:
        return "%s (%d)" % (name, n)
    return "%s (%d).%s" % (stem, n, ext)


def served(name):
    return "servi : %s\n" % name


class Server:
    """Loopback HTTP: /attach/<name> answers an attachment named <name>; /broken/<name>
    promises more than it sends, then hangs up."""

    def __init__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"  # the length it gives is the length promised

            def do_GET(self):
                kind, _, name = self.path.lstrip("/").partition("/")
                body = served(name).encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Disposition", 'attachment; filename="%s"' % name)
                self.send_header("Content-Length", str(len(body) * (1000 if kind == "broken" else 1)))
                self.end_headers()
                self.wfile.write(body)
                self.close_connection = True

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, kind, name):
        return "http://127.0.0.1:%d/%s/%s" % (self.httpd.server_address[1], kind, name)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def set_download_dir(s, name):
    """Configures the XDG download directory as $HOME/<name> and makes it."""
    d = os.path.join(s.home, name)
    os.makedirs(d)
    with open(os.path.join(s.config_home, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/%s"\n' % name)
    return d


def write_old(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.utime(path, (OLD_TIME, OLD_TIME))


def plant(d, name, outside):
    """What is already there for a download named <name>: a file of that name, a link
    named like its first fresh name pointing outside the directory, and a file named like
    the engine's own temporary for its second. The download belongs at the third."""
    write_old(os.path.join(d, name), "ancien %s\n" % name)
    os.symlink(outside, os.path.join(d, numbered(name, 1)))
    os.utime(os.path.join(d, numbered(name, 1)), (OLD_TIME, OLD_TIME), follow_symlinks=False)
    write_old(os.path.join(d, numbered(name, 2) + ".wkdownload"), "à ne pas toucher\n")
    return {name, numbered(name, 1), numbered(name, 2) + ".wkdownload"}


def snapshot(*roots):
    """Every file and link under the roots: content (or link target) and mtime."""
    seen = {}

    def note(path):
        st = os.lstat(path)
        if stat.S_ISLNK(st.st_mode):
            seen[path] = ("link", os.readlink(path), st.st_mtime_ns)
        elif stat.S_ISREG(st.st_mode):
            with open(path, "rb") as f:
                seen[path] = ("file", f.read(), st.st_mtime_ns)

    for root in roots:
        if not os.path.isdir(root):
            note(root)
            continue
        for top, dirs, files in os.walk(root):
            for name in dirs + files:
                note(os.path.join(top, name))
    return seen


def assert_untouched(before, after):
    changed = {path: (was, after.get(path)) for path, was in before.items() if after.get(path) != was}
    assert not changed, changed


def start_download_page(s, **window):
    probe = s.start_probe(dict({"label": "d", "page": "download.html", "title": "Sonde téléchargements"}, **window))
    probe.expect(event="load", label="d", kind="finished")
    return probe


def downloads_land_under_fresh_names(s, d, outside, **window):
    server = Server()
    try:
        cases = [
            ("frame.txt", "downloadInFrame(%s)" % json.dumps(server.url("attach", "frame.txt"))),
            ("x", "downloadBlob('x', %s)" % json.dumps(served("x"))),
            ("top.txt", "downloadTop(%s)" % json.dumps(server.url("attach", "top.txt"))),
        ]
        write_old(outside, "hors du dossier\n")
        expected = set(os.listdir(d))
        for name, _ in cases:
            expected |= plant(d, name, outside)
        before = snapshot(s.home, outside)

        probe = start_download_page(s, **window)
        for name, script in cases:
            reply = probe.window("d", "eval", script=script)
            assert reply["ok"], reply
            target = os.path.join(d, numbered(name, 2))
            s.wait_until(lambda: harness.read_bytes(target) == served(name).encode(),
                         what="%s downloaded to %s" % (name, target))
            expected.add(numbered(name, 2))
        s.wait_until(lambda: set(os.listdir(d)) == expected,
                     what="only the fixture and the downloads in %s (%s)" % (d, sorted(set(os.listdir(d)) ^ expected)))
        assert_untouched(before, snapshot(s.home, outside))
    finally:
        server.close()


def in_the_download_dir(s):
    d = set_download_dir(s, "Téléchargements")
    downloads_land_under_fresh_names(s, d, os.path.join(s.home, "secret.txt"))


def in_home_without_a_download_dir(s):
    # No user-dirs.dirs: the home directory, as the engine itself would; the link's target
    # is outside the home.
    downloads_land_under_fresh_names(s, s.home, os.path.join(s.root, "outside.txt"))


def in_a_window_without_web_data_dir(s):
    # Its pages keep their data in memory (a file stands where the directory should be);
    # their downloads are placed the same way.
    d = set_download_dir(s, "Téléchargements")
    not_a_dir = os.path.join(s.root, "webdata-file")
    write_old(not_a_dir, "pas un dossier\n")
    downloads_land_under_fresh_names(s, d, os.path.join(s.home, "secret.txt"), data_dir=not_a_dir)


def failed_download_leaves_nothing(s):
    d = set_download_dir(s, "Téléchargements")
    outside = os.path.join(s.home, "secret.txt")
    write_old(outside, "hors du dossier\n")
    fixture = plant(d, "cut.txt", outside)
    before = snapshot(s.home)
    server = Server()
    try:
        probe = start_download_page(s)
        reply = probe.window("d", "eval", script="downloadInFrame(%s)" % json.dumps(server.url("broken", "cut.txt")))
        assert reply["ok"], reply
        line = s.wait_until(lambda: [l for l in probe.stderr_text().splitlines() if "cut.txt" in l],
                            what="the failed download on standard error")
        assert len(line) == 1, line
        s.wait_until(lambda: set(os.listdir(d)) == fixture, what="nothing left in %s" % d)
        assert_untouched(before, snapshot(s.home))
    finally:
        server.close()


def refused_without_a_usable_directory(s):
    # The configured download directory does not exist: the download is cancelled, and
    # nothing is made for it.
    with open(os.path.join(s.config_home, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Absent"\n')
    before = snapshot(s.home)
    probe = start_download_page(s)
    reply = probe.window("d", "eval", script="downloadBlob('x.txt', 'refusé')")
    assert reply["ok"], reply
    line = s.wait_until(lambda: [l for l in probe.stderr_text().splitlines() if "x.txt" in l],
                        what="the refused download on standard error")
    assert len(line) == 1 and "refused" in line[0], line
    assert snapshot(s.home) == before
    assert not os.path.exists(os.path.join(s.home, "Absent"))


if __name__ == "__main__":
    harness.main(in_the_download_dir, in_home_without_a_download_dir, in_a_window_without_web_data_dir,
                 failed_download_leaves_nothing, refused_without_a_usable_directory)
