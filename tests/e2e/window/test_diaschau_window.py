#!/usr/bin/python3
"""bin/diaschau started in a terminal (a tmux pane) with an X display (Xvfb):
its window shows what the headless runner's snapshot shows, and it ends on F10.

Usage: test_diaschau_window.py BIN_DIR DEMO_DIR [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_session import DEADLINE_S, Display, Show  # noqa: E402

BIN = DEMO = None
NO_WINDOW = "diaschau: Bilder brauchen ein Fenster (keine Anzeige gefunden)"


def snapshot(folder, show, at_ms, keys):
    """What the screen shows at `at_ms`, from the headless runner."""
    out = os.path.join(tempfile.mkdtemp(), "snap.png")
    subprocess.run([os.path.join(BIN, "pcrun"), "--snapshot", f"{at_ms}:{out}", "--keys", keys,
                    "--timeout", "60000", "--", "diaschau", show],
                   cwd=folder, check=True, capture_output=True)
    img = Image.open(out).convert("RGB")
    shutil.rmtree(os.path.dirname(out))
    return img


def sample_points(size, step=3):
    """Every `step`-th source pixel in both directions."""
    return [(x, y) for y in range(0, size[1], step) for x in range(0, size[0], step)]


def mismatches(shot, geometry, expected):
    """Sampled source pixels whose colour the window does not show at their
    centre. The picture covers the whole window here: the window is 4:3 and
    every mode is stretched to fill it."""
    x0, y0, w, h = geometry
    sw, sh = expected.size
    src, got = expected.load(), shot.load()
    bad = []
    for sx, sy in sample_points(expected.size):
        wx = x0 + int((sx + 0.5) * w / sw)
        wy = y0 + int((sy + 0.5) * h / sh)
        if got[wx, wy] != src[sx, sy]:
            bad.append(((sx, sy), src[sx, sy], got[wx, wy]))
    return bad


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def start(self, show, display=True):
        s = Show(BIN, self.folder, show, self.display if display else None)
        self.addCleanup(s.close)
        return s

    def write_show(self, text, pictures):
        for p in pictures:
            shutil.copy(os.path.join(DEMO, p), self.folder)
        with open(os.path.join(self.folder, "show.txt"), "wb") as f:
            f.write(text)

    def assert_window_shows(self, wid, expected, min_colours=8):
        geometry = self.display.geometry(wid)
        self.assertEqual(geometry[2] * 3, geometry[3] * 4, f"window {geometry} is not 4:3")
        src = expected.load()
        colours = {src[p] for p in sample_points(expected.size)}
        self.assertGreaterEqual(len(colours), min_colours, "the expected picture is too plain")
        end = time.monotonic() + DEADLINE_S
        while True:
            bad = mismatches(self.display.screenshot(), geometry, expected)
            if not bad or time.monotonic() > end:
                break
            time.sleep(0.1)
        self.assertEqual(bad[:5], [], f"{len(bad)} pixels differ (source, wanted, shown)")

    def press(self, wid, key):
        self.display.run("xdotool", "windowfocus", "--sync", str(wid))
        self.display.run("xdotool", "key", key)

    def test_first_picture_in_its_colours_then_f10_ends_the_show(self):
        for name in os.listdir(DEMO):
            shutil.copy(os.path.join(DEMO, name), self.folder)
        expected = snapshot(self.folder, "show.txt", 500, "F10@1000")
        self.assertEqual(expected.size, (320, 200))
        show = self.start("show.txt")
        wid = self.display.wait_window()
        self.assert_window_shows(wid, expected)
        self.press(wid, "F10")
        self.assertEqual(show.exit_code(), 0)
        self.assertEqual(self.display.windows(), [])
        self.assertEqual([l for l in show.stderr_lines() if l.startswith("diaschau")], [])

    def test_messages_in_text_mode_appear_in_the_window(self):
        self.write_show(b"TITEL.PCX 1\r\nFEHLT.PCX 0\r\n", ["titel.pcx"])
        # The missing picture's message waits for a key, then its entry does.
        expected = snapshot(self.folder, "show.txt", 2500, "F10@3000,F10@3500")
        self.assertEqual(expected.size, (640, 400))
        show = self.start("show.txt")
        wid = self.display.wait_window()
        self.assert_window_shows(wid, expected, min_colours=2)
        self.press(wid, "F10")
        time.sleep(0.3)
        self.press(wid, "F10")
        self.assertEqual(show.exit_code(), 0)
        self.assertEqual(self.display.windows(), [])

    def test_without_a_display_the_show_runs_in_the_terminal(self):
        for name in os.listdir(DEMO):
            shutil.copy(os.path.join(DEMO, name), self.folder)
        show = self.start("show.txt", display=False)
        show.program_pid()
        time.sleep(0.5)
        show.tmux("send-keys", "F10")
        self.assertEqual(show.exit_code(), 0)
        self.assertEqual(self.display.windows(), [])
        self.assertEqual([l for l in show.stderr_lines() if l.startswith("diaschau")],
                         [NO_WINDOW])


if __name__ == "__main__":
    BIN, DEMO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
