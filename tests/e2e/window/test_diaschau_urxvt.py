"""diaschau without a display in urxvt, on an X server of its own: urxvt
prints the kitty graphics query it does not know as text; while the first
picture is up, nothing but the PC's black stands beside it, the top-left
corner too.

Usage: test_diaschau_urxvt.py BIN_DIR
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from x_display import DEADLINE_S, Display  # noqa: E402

TITLE = "diaschau-urxvt"
COLS, ROWS = 80, 25
PICTURE_COLS = 67  # the 4:3 box of symbols at 80x25, centred


class UrxvtTest(harness.PcrunTestCase):
    def setUp(self):
        super().setUp()
        if shutil.which("urxvt") is None:
            self.skipTest("urxvt is missing; the set-up script installs it")
        self.copy_demo()
        self.display = Display()
        self.addCleanup(self.display.close)

    def test_the_queries_leave_no_text_beside_the_picture(self):
        env = dict(os.environ, DISPLAY=self.display.name)
        for name in ("COLORTERM", "TMUX", "WAYLAND_DISPLAY", "FARBTIEFE"):
            env.pop(name, None)
        urxvt = subprocess.Popen(
            ["urxvt", "-b", "0", "+sb", "-geometry", f"{COLS}x{ROWS}+0+0", "-title", TITLE,
             "-e", "sh", "-c", 'cd "$0" && exec env -u DISPLAY "$1/diaschau" show.txt',
             self.dir, harness.BIN],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(urxvt.kill)
        wid = self.display.wait_window(TITLE)
        end = time.monotonic() + DEADLINE_S
        while True:
            x, y, w, h = self.display.geometry(wid)
            shot = self.display.screenshot().crop((x, y, x + w, y + h))
            cell_w = w // COLS
            left = (COLS - PICTURE_COLS) // 2 * cell_w
            # The sky at the picture's top, the title below it: drawn.
            picture = shot.crop((left, 0, left + PICTURE_COLS * cell_w, h // 2))
            if w >= COLS and len(picture.getcolors(1 << 16) or []) > 8:
                break
            self.assertLess(time.monotonic(), end, "the first picture never came")
            self.assertIsNone(urxvt.poll(), "urxvt ended")
            time.sleep(0.1)
        margin = shot.crop((0, 0, left, h))
        self.assertEqual([c for _, c in margin.getcolors(1 << 16)], [(0, 0, 0)])


if __name__ == "__main__":
    harness.main(__doc__)
