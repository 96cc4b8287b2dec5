#!/usr/bin/python3
"""bin/vsplay in an 80x24 xterm on an X server of its own: an xterm that
allows resizing grows to 80x25 and gets its old size back at the end; one
that does not shows the notice, and a key goes on anyway.

Usage: test_xterm_size.py BIN_DIR [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from x_display import DEADLINE_S, Display

BIN = None


class XtermTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.dir = tempfile.mkdtemp(prefix="e2e-xterm-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        # A film without records: the player takes the screen, pauses a
        # second and ends.
        open(os.path.join(self.dir, "EMPTY.VSF"), "wb").close()

    def xterm(self, allow_resize, title):
        script = ("stty size >before; (sleep 0.6; stty size </dev/tty >during) & "
                  f"{BIN}/vsplay EMPTY; echo $? >rc; wait; sleep 0.3; stty size >after")
        env = dict(os.environ, DISPLAY=self.display.name, LANG="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.Popen(
            ["xterm", "-title", title, "-geometry", "80x24",
             "-xrm", f"XTerm*allowWindowOps: {'true' if allow_resize else 'false'}",
             "-e", "sh", "-c", script],
            cwd=self.dir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read().strip()

    def finish(self, term):
        self.assertEqual(term.wait(timeout=DEADLINE_S), 0)
        self.assertEqual(self.read("rc"), "0")
        self.assertEqual(self.read("before"), "24 80")
        self.assertEqual(self.read("after"), "24 80", "the old size came back")

    def test_asked_to_grow_and_given_back(self):
        term = self.xterm(True, "grow")
        self.finish(term)
        self.assertEqual(self.read("during"), "25 80", "the xterm grew while the film ran")

    def test_refused_shows_the_notice_and_a_key_goes_on(self):
        term = self.xterm(False, "refuse")
        wid = self.display.wait_window("refuse")
        # Held: the one-second film stays on long after its second.
        time.sleep(2.5)
        self.assertIsNone(term.poll(), "the film ran on in a terminal too small")
        self.display.press(wid, "x")
        self.finish(term)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    BIN = os.path.abspath(sys.argv[1])
    if not shutil.which("xterm") or not shutil.which("xdotool"):
        sys.exit("xterm or xdotool is missing; the set-up script installs them")
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
