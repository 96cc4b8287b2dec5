#!/usr/bin/python3
"""bin/stapel started in a terminal (a tmux pane) with an X display (Xvfb): a
batch file's slideshow opens the window, and the key prompt after it reads
its key there.

Usage: test_stapel_window.py BIN_DIR [unittest arguments]
The demo show is taken from BIN_DIR/../demo.
"""
import os
import shlex
import sys
import tempfile

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.dirname(here)]
import harness  # noqa: E402
from test_diaschau_window import WindowTest  # noqa: E402
from x_display import Display  # noqa: E402

TITLE = "stapel"
BATCH = b"@ECHO OFF\r\nDIASCHAU SHOW.TXT\r\nECHO Noch einmal?\r\nWAEHLE JN\r\n"


class StapelWindowTest(harness.PcrunTestCase):
    assert_window_shows = WindowTest.assert_window_shows

    def setUp(self):
        super().setUp()
        self.display = Display()
        self.addCleanup(self.display.close)

    def test_show_in_the_window_then_the_prompt_reads_its_key_there(self):
        self.copy_demo()
        with open(self.path("VORTRAG.BAT"), "wb") as f:
            f.write(BATCH)
        self.assertEqual(self.pcrun("--snapshot", "500:snap.png", "--keys", "F10@1000,n@1500",
                                    "--timeout", "60000", "--", "stapel", "VORTRAG"), 2)
        expected = Image.open(self.path("snap.png")).convert("RGB")
        p = harness.Pane()
        self.addCleanup(p.close)
        err = tempfile.NamedTemporaryFile(prefix="stapel-err-")
        self.addCleanup(err.close)
        p.line(f"cd {shlex.quote(self.dir)} && t env -u WAYLAND_DISPLAY "
               f"DISPLAY={self.display.name} \"$B/stapel\" VORTRAG 2>{shlex.quote(err.name)}")
        wid = self.display.wait_window(TITLE)
        self.assert_window_shows(wid, expected, (960, 720))
        self.display.press(wid, "F10")
        self.display.press(wid, "n")
        rc, tty_same, lines = p.result()
        self.assertEqual(rc, 2, "\n".join(lines))
        self.assertTrue(tty_same)
        self.assertEqual(self.display.windows(TITLE), [])
        # No word of its own on standard error (a sanitizer's report may be there).
        with open(err.name, encoding="utf-8", errors="replace") as f:
            self.assertEqual([l for l in f.read().splitlines() if l.startswith("stapel")], [])


if __name__ == "__main__":
    harness.main(__doc__)
