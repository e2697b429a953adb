#!/usr/bin/env python3
"""The clipboard (CLIPBOARD selection) and the URL opener (the desktop's default handler),
called by a program and by a page's link."""

import json
import os
import stat

import harness
from navigation_test import LOCAL, shell_pages


def clipboard_text(s):
    probe = s.start_probe({"label": "main", "title": "Sonde presse-papiers"})
    s.wait_window(title="Sonde presse-papiers")
    for text in ("+33 1 23 45 67 89", "deux\nlignes — « é »"):
        assert probe.op("clipboard", text=text)["ok"]
        assert s.wait_until(lambda: s.clipboard() == text or None, timeout=10,
                            what="the clipboard to hold %r" % text)
    # The primary selection is left alone.
    assert s.clipboard("primary") == ""


def install_handler(s, record, *schemes):
    """A desktop entry made the default for URL schemes, writing what it is given."""
    apps = os.path.join(s.data_home, "applications")
    os.makedirs(apps, exist_ok=True)
    script = os.path.join(s.root, "record-url.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % record)
    os.chmod(script, stat.S_IRWXU)
    with open(os.path.join(apps, "probe-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Probe opener\nExec=%s %%u\n"
                "MimeType=%s\nNoDisplay=true\n" % (script, "".join("x-scheme-handler/%s;" % c for c in schemes)))
    with open(os.path.join(s.config_home, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" +
                "".join("x-scheme-handler/%s=probe-opener.desktop\n" % c for c in schemes))


def recorded(record):
    return open(record).read().splitlines() if os.path.exists(record) else []


def opener_hands_url_over(s):
    record = os.path.join(s.root, "opened.txt")
    install_handler(s, record, "https")
    probe = s.start_probe({"label": "main", "title": "Sonde ouvreur"})
    url = "https://outside.example/aide?q=t%C3%A9l"
    assert probe.op("open_url", url=url)["ok"]
    s.wait_until(lambda: os.path.exists(record) and open(record).read() == url + "\n", timeout=15,
                 what="the handler to receive the address")


def outside_links_with_a_port_open(s):
    """A click on an outside link that opens a new window, under the shell's own page rules:
    the opener's page script hands it over, and its scope takes any port."""
    record = os.path.join(s.root, "opened.txt")
    install_handler(s, record, "http", "https")
    probe = shell_pages(s, {"label": "main", "page": "index.html", "title": "Sonde liens", "width": 600,
                            "height": 400})
    probe.expect(event="report", label="main", data={"page": "index"}, timeout=30)
    wid = s.wait_window(title="Sonde liens")
    opened = []
    for url in ("https://example.com:8443/aide", "http://localhost:3000/", "https://example.com/"):
        since = probe.mark()
        # The link covers the page; the page says once it is there.
        script = ("{ document.body.innerHTML = ''; const a = document.createElement('a'); a.href = %s; "
                  "a.target = '_blank'; a.textContent = 'dehors'; "
                  "a.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;display:block'; "
                  "document.body.appendChild(a); window.shellBridge.invoke('probe.report', {page: 'link'}); }"
                  % json.dumps(url))
        assert probe.op("eval", label="main", script=script)["ok"]
        probe.expect(event="report", label="main", data={"page": "link"}, since=since, timeout=30)
        s.click(wid, 300, 200)
        opened.append(url)
        s.wait_equal(lambda: recorded(record), opened, timeout=20, what="the handler to receive %s" % url)
    # The click opened nothing in the program itself: the page stayed.
    assert probe.op("url", label="main")["value"] == LOCAL + "/index.html"


def opener_reports_failure(s):
    probe = s.start_probe({"label": "main", "title": "Sonde ouvreur"})
    # No handler for the scheme: GIO's own error text comes back.
    reply = probe.op("open_url", url="nowhere-probe-scheme:thing")
    assert not reply["ok"] and reply["error"] == "Operation not supported", reply


if __name__ == "__main__":
    harness.main(clipboard_text, opener_hands_url_over, outside_links_with_a_port_open, opener_reports_failure)
