#!/usr/bin/python3
"""bin/diaschau started in a terminal (a tmux pane) with an X display (Xvfb):
its window shows what the headless runner's snapshot shows, and it ends on F10.
Without a display the show runs in the terminal.

Usage: test_diaschau_window.py BIN_DIR [unittest arguments]
The demo show is taken from BIN_DIR/../demo.
"""
import os
import shlex
import sys
import tempfile
import time

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.dirname(here)]
import harness  # noqa: E402
from x_display import DEADLINE_S, Display  # noqa: E402

TITLE = "diaschau"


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
    centre, and black bars around the picture missing."""
    x0, y0, w, h = area = picture_area(geometry)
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
        if area != geometry and got[bar] != (0, 0, 0):
            bad.append((bar, (0, 0, 0), got[bar]))
    return bad


class WindowTest(harness.PcrunTestCase):
    def setUp(self):
        super().setUp()
        self.display = Display()
        self.addCleanup(self.display.close)

    def write_show(self, text):
        with open(self.path("show.txt"), "wb") as f:
            f.write(text)

    def snapshot(self, at_ms, keys):
        """What the screen shows at `at_ms`, from the headless runner."""
        self.assertEqual(self.pcrun("--snapshot", f"{at_ms}:snap.png", "--keys", keys,
                                    "--timeout", "60000", "--", "diaschau", "show.txt"), 0)
        return Image.open(self.path("snap.png")).convert("RGB")

    def start(self, with_display=True):
        """diaschau show.txt in a pane; its standard error goes to a file."""
        p = harness.Pane()
        self.addCleanup(p.close)
        self.err = tempfile.NamedTemporaryFile(prefix="diaschau-err-")
        self.addCleanup(self.err.close)
        env = (f"DISPLAY={self.display.name}" if with_display else "-u DISPLAY")
        p.line(f"cd {shlex.quote(self.dir)} && t env -u WAYLAND_DISPLAY {env} "
               f"\"$B/diaschau\" show.txt 2>{shlex.quote(self.err.name)}")
        return p

    def assert_ended(self, p):
        """Exit code 0, the terminal as it was, the window gone, no word of
        the program's own on standard error."""
        rc, tty_same, lines = p.result()
        self.assertEqual(rc, 0, "\n".join(lines))
        self.assertTrue(tty_same)
        self.assertEqual(self.display.windows(TITLE), [])
        return [l for l in self.stderr_lines() if l.startswith("diaschau")]

    def stderr_lines(self):
        with open(self.err.name, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def assert_window_shows(self, wid, expected, size, min_colours=8):
        end = time.monotonic() + DEADLINE_S
        geometry = self.display.geometry(wid)
        while geometry[2:] != size and time.monotonic() < end:
            time.sleep(0.05)
            geometry = self.display.geometry(wid)
        self.assertEqual(geometry[2:], size)
        src = expected.load()
        colours = {src[p] for p in sample_points(expected.size)}
        self.assertGreaterEqual(len(colours), min_colours, "the expected picture is too plain")
        while True:
            bad = mismatches(self.display.screenshot(), geometry, expected)
            if not bad or time.monotonic() > end:
                break
            time.sleep(0.1)
        self.assertEqual(bad[:5], [], f"{len(bad)} pixels differ (source, wanted, shown)")

    def test_first_picture_in_its_colours_then_f10_ends_the_show(self):
        self.copy_demo()
        expected = self.snapshot(500, "F10@1000")
        self.assertEqual(expected.size, (320, 200))
        p = self.start()
        wid = self.display.wait_window(TITLE)
        self.assert_window_shows(wid, expected, (960, 720))
        self.display.press(wid, "F10")
        self.assertEqual(self.assert_ended(p), [])

    def test_resized_window_keeps_the_picture_4_3_and_f11_is_the_windows_own(self):
        # Both pictures wait for a key: any key the show saw would go on.
        self.copy_demo("titel.pcx", "farben.pcx")
        self.write_show(b"TITEL.PCX 0\r\nFARBEN.PCX 0\r\n")
        expected = self.snapshot(500, "F10@1000")
        p = self.start()
        wid = self.display.wait_window(TITLE)
        self.assert_window_shows(wid, expected, (960, 720))
        self.display.run("xdotool", "windowsize", str(wid), "1100", "660")
        self.assert_window_shows(wid, expected, (1100, 660))
        # Full screen needs a window manager, which this X server lacks: F11
        # there and back, and the show must not have seen the keys.
        self.display.press(wid, "F11")
        self.display.press(wid, "F11")
        time.sleep(0.5)
        self.assert_window_shows(wid, expected, (1100, 660))
        self.display.press(wid, "F10")
        self.assert_ended(p)

    def test_messages_in_text_mode_appear_in_the_window(self):
        self.copy_demo("titel.pcx")
        self.write_show(b"TITEL.PCX 1\r\nFEHLT.PCX 0\r\n")
        # The missing picture's message waits for a key, then its entry does.
        expected = self.snapshot(2500, "F10@3000,F10@3500")
        self.assertEqual(expected.size, (640, 400))
        p = self.start()
        wid = self.display.wait_window(TITLE)
        self.assert_window_shows(wid, expected, (960, 720), min_colours=2)
        self.display.press(wid, "F10")
        time.sleep(0.3)
        self.display.press(wid, "F10")
        self.assert_ended(p)

    def test_without_a_display_the_show_runs_in_the_terminal(self):
        self.copy_demo()
        p = self.start(with_display=False)
        p.wait_reading("diaschau")
        p.keys("F10")
        self.assertEqual(self.assert_ended(p), [])


if __name__ == "__main__":
    harness.main(__doc__)
