#!/usr/bin/env python3
"""Window titles as the X server carries them: bounded, whatever the text they come from."""

import os

import harness

IDENTIFIER = "com.kelmora.talvo.desktop"
TITLE_MAX_BYTES = 4096  # host::kNativeTitleMaxBytes


def huge_server_still_shows_its_window(s):
    # A principal server of 16 MiB: its whole title is more than an X request can carry.
    server = "a" * (16 << 20)
    state = os.path.join(s.config_home, IDENTIFIER)
    os.makedirs(state)
    with open(os.path.join(state, "clouds"), "w") as f:
        f.write("0\t%s\n" % server)
    app = s.start([harness.program("SHELL", "build/*/src/main/talvo")], name="talvo")

    def shown():
        if not app.running():
            raise AssertionError("talvo exited with %s" % app.proc.poll())
        out = s.run(["xdotool", "search", "--onlyvisible", "--name", "^Talvo"], check=False)
        return [int(w) for w in out.split()]

    wid = s.wait_until(shown, timeout=30, what="the principal window")[0]
    raw = s.run(["xprop", "-id", str(wid), "-notype", "_NET_WM_NAME"])
    title = raw.split("=", 1)[1].strip()
    assert title.startswith('"') and title.endswith('"'), raw[:200]
    title = title[1:-1]
    assert title.startswith("Talvo \u2014 aaaa"), title[:40]
    assert title.endswith("a\u2026"), title[-40:]
    assert len(title.encode()) <= TITLE_MAX_BYTES, len(title.encode())
    assert set(title[len("Talvo \u2014 "):-1]) == {"a"}
    assert app.running()


if __name__ == "__main__":
    harness.main(huge_server_still_shows_its_window)
