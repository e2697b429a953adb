#!/usr/bin/env python3
"""The clipboard (CLIPBOARD selection) and the URL opener (the desktop's default handler)."""

import os
import stat

import harness


def clipboard_text(s):
    probe = s.start_probe({"label": "main", "title": "Sonde presse-papiers"})
    s.wait_window(title="Sonde presse-papiers")
    for text in ("+33 1 23 45 67 89", "deux\nlignes — « é »"):
        assert probe.op("clipboard", text=text)["ok"]
        assert s.wait_until(lambda: s.clipboard() == text or None, timeout=10,
                            what="the clipboard to hold %r" % text)
    # The primary selection is left alone.
    assert s.clipboard("primary") == ""


def install_handler(s, scheme, record):
    """A desktop entry made the default for a URL scheme, writing what it is given."""
    apps = os.path.join(s.data_home, "applications")
    os.makedirs(apps, exist_ok=True)
    script = os.path.join(s.root, "record-url.sh")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % record)
    os.chmod(script, stat.S_IRWXU)
    with open(os.path.join(apps, "probe-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Probe opener\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/%s;\nNoDisplay=true\n" % (script, scheme))
    with open(os.path.join(s.config_home, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/%s=probe-opener.desktop\n" % scheme)


def opener_hands_url_over(s):
    record = os.path.join(s.root, "opened.txt")
    install_handler(s, "https", record)
    probe = s.start_probe({"label": "main", "title": "Sonde ouvreur"})
    url = "https://outside.example/aide?q=t%C3%A9l"
    assert probe.op("open_url", url=url)["ok"]
    s.wait_until(lambda: os.path.exists(record) and open(record).read() == url + "\n", timeout=15,
                 what="the handler to receive the address")


def opener_reports_failure(s):
    probe = s.start_probe({"label": "main", "title": "Sonde ouvreur"})
    # No handler for the scheme: GIO's own error text comes back.
    reply = probe.op("open_url", url="nowhere-probe-scheme:thing")
    assert not reply["ok"] and reply["error"] == "Operation not supported", reply


if __name__ == "__main__":
    harness.main(clipboard_text, opener_hands_url_over, opener_reports_failure)
