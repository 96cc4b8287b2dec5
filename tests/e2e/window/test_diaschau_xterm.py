"""diaschau without a display in an xterm that speaks sixel (a VT340), on an
X server of its own: screenshots show every demo picture as the window shows
it, 4:3 and centred.

Usage: test_diaschau_xterm.py BIN_DIR
"""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from x_display import DEADLINE_S, Display  # noqa: E402

TITLE = "diaschau-xterm"
SHOWN_AT_MS = [2000, 6000, 10500, 15000]
GRID = (64, 48)
# Mean RGB distance on the grid: sixel's palette of 256 costs up to 30 on
# the colour chart, another demo picture is more than 120 away.
CLOSE = 45


def grid(img):
    return list(img.convert("RGB").resize(GRID, Image.BOX).getdata())


def distance(a, b):
    return sum(sum((x - y) ** 2 for x, y in zip(p, q)) ** 0.5 for p, q in zip(a, b)) / len(a)


class XtermTest(harness.PcrunTestCase):
    def setUp(self):
        super().setUp()
        if shutil.which("xterm") is None:
            self.skipTest("xterm is missing; the set-up script installs it")
        self.copy_demo()
        self.refs = []
        for i, ms in enumerate(SHOWN_AT_MS):
            self.assertEqual(self.pcrun("--snapshot", f"{ms}:ref{i}.png", "--timeout", "16000",
                                        "--", "diaschau", "show.txt"), 124)
            self.refs.append(grid(Image.open(self.path(f"ref{i}.png"))))
        self.display = Display()
        self.addCleanup(self.display.close)

    def start_xterm(self):
        env = dict(os.environ, DISPLAY=self.display.name)
        for name in ("COLORTERM", "TMUX", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        script = ('cd "$0" && env -u DISPLAY "$1/diaschau" show.txt; echo $? > rc')
        xterm = subprocess.Popen(["xterm", "-ti", "vt340", "-b", "0", "-geometry", "80x25+0+0",
                                  "-T", TITLE, "-e", "sh", "-c", script, self.dir, harness.BIN],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(xterm.kill)
        wid = self.display.wait_window(TITLE)
        # The window may show before xterm has given it its 80x25 cells.
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            _, _, w, h = self.display.geometry(wid)
            if w >= 80 and h >= 25:
                break
            time.sleep(0.05)
        return xterm, wid

    def screen(self, wid):
        """The xterm's text area, and where the picture should be in it: the
        largest 4:3 above the last row (a sixel image there would scroll),
        centred to the cell."""
        x, y, w, h = self.display.geometry(wid)
        shot = self.display.screenshot().crop((x, y, x + w, y + h))
        cell_w, cell_h = w // 80, h // 25
        ph = min(24 * cell_h, 80 * cell_w * 3 // 4)
        pw = ph * 4 // 3
        left = (80 - -(-pw // cell_w)) // 2 * cell_w
        return shot, (left, 0, left + pw, ph)

    def test_every_picture_as_the_window_shows_it(self):
        xterm, wid = self.start_xterm()
        seen = []
        end = time.monotonic() + DEADLINE_S
        d = None
        while len(seen) < len(self.refs) and time.monotonic() < end and xterm.poll() is None:
            shot, box = self.screen(wid)
            d = [round(distance(grid(shot.crop(box)), ref)) for ref in self.refs]
            best = min(range(len(d)), key=d.__getitem__)
            if d[best] < CLOSE and best not in seen:
                seen.append(best)
                # Nothing beside the picture but the PC's black.
                left, _, right, bottom = box
                for margin in ((0, 0, left, bottom), (right + 1, 0, shot.width, bottom)):
                    colours = shot.crop(margin).getcolors(1 << 16)
                    self.assertEqual([c for _, c in colours], [(0, 0, 0)], margin)
            time.sleep(0.1)
        self.assertEqual(seen, list(range(len(self.refs))), f"last distances {d}")
        xterm.wait(timeout=DEADLINE_S)
        with open(self.path("rc")) as f:
            self.assertEqual(f.read().strip(), "0")


if __name__ == "__main__":
    harness.main(__doc__)
