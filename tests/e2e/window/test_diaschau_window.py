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


def picture_area(geometry):
    """Where the picture is in a window: the largest 4:3 area, centred. For
    the window sizes used here no whole multiple of the width comes close
    enough to be preferred, or it is that area itself."""
    x, y, w, h = geometry
    ph = min(h, w * 3 // 4)
    pw = ph * 4 // 3
    return x + (w - pw) // 2, y + (h - ph) // 2, pw, ph


def mismatches(shot, geometry, expected):
    """Sampled source pixels whose colour the window does not show at their
    centre, and dark bars around the picture missing."""
    x0, y0, w, h = picture_area(geometry)
    sw, sh = expected.size
    src, got = expected.load(), shot.load()
    bad = []
    for sx, sy in sample_points(expected.size):
        wx = x0 + int((sx + 0.5) * w / sw)
        wy = y0 + int((sy + 0.5) * h / sh)
        if got[wx, wy] != src[sx, sy]:
            bad.append(((sx, sy), src[sx, sy], got[wx, wy]))
    gx, gy, gw, gh = geometry
    for bar in ((gx, gy), (gx + gw - 1, gy + gh - 1)):
        if (x0, y0, w, h) != geometry and got[bar] != (0, 0, 0):
            bad.append((bar, (0, 0, 0), got[bar]))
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

    def assert_window_shows(self, wid, expected, min_colours=8, size=None):
        geometry = self.display.geometry(wid)
        end = time.monotonic() + DEADLINE_S
        while size and geometry[2:] != size and time.monotonic() < end:
            time.sleep(0.05)
            geometry = self.display.geometry(wid)
        if size:
            self.assertEqual(geometry[2:], size)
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
        self.assert_window_shows(wid, expected, size=(960, 720))
        self.press(wid, "F10")
        self.assertEqual(show.exit_code(), 0)
        self.assertEqual(self.display.windows(), [])
        self.assertEqual([l for l in show.stderr_lines() if l.startswith("diaschau")], [])

    def test_resized_window_keeps_the_picture_4_3_and_f11_is_the_windows_own(self):
        # Both pictures wait for a key: any key the show saw would go on.
        self.write_show(b"TITEL.PCX 0\r\nFARBEN.PCX 0\r\n", ["titel.pcx", "farben.pcx"])
        expected = snapshot(self.folder, "show.txt", 500, "F10@1000")
        show = self.start("show.txt")
        wid = self.display.wait_window()
        self.assert_window_shows(wid, expected, size=(960, 720))
        self.display.run("xdotool", "windowsize", str(wid), "1100", "660")
        self.assert_window_shows(wid, expected, size=(1100, 660))
        # Full screen needs a window manager, which this X server lacks: F11
        # there and back, and the show must not have seen the keys.
        self.press(wid, "F11")
        self.press(wid, "F11")
        time.sleep(0.5)
        self.assert_window_shows(wid, expected, size=(1100, 660))
        self.press(wid, "F10")
        self.assertEqual(show.exit_code(), 0)

    def test_messages_in_text_mode_appear_in_the_window(self):
        self.write_show(b"TITEL.PCX 1\r\nFEHLT.PCX 0\r\n", ["titel.pcx"])
        # The missing picture's message waits for a key, then its entry does.
        expected = snapshot(self.folder, "show.txt", 2500, "F10@3000,F10@3500")
        self.assertEqual(expected.size, (640, 400))
        show = self.start("show.txt")
        wid = self.display.wait_window()
        self.assert_window_shows(wid, expected, min_colours=2, size=(960, 720))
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
