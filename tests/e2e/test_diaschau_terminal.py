"""The slideshow's pictures in a terminal without a display: pcrun's .ans
snapshots (virtual time), and diaschau in a tmux pane, whose cells are read
back with their colours and held against the pictures scaled by Pillow.

Usage: test_diaschau_terminal.py BIN_DIR [TerminalTest|PcrunTest]
"""
import os
import shlex
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import cell_colours  # noqa: E402

# The demo show: TITEL 4 s, FARBEN 4 s, DIAGRAMM 5 s, EGA 4 s; a moment in
# the middle of each.
SHOWN_AT_MS = [2000, 6000, 10500, 15000]
STARTS_S = [0, 4, 8, 13]
# The picture in symbols at 80x25: 4:3 of cells 1:2 is 67 x 25 from column 6.
COL0, COLS, ROWS = 6, 67, 25
# Mean RGB distance per cell: the right picture comes within a few units,
# the other demo pictures stay beyond 100.
CLOSE = 20


class Pictures(harness.PcrunTestCase):
    def setUp(self):
        super().setUp()
        self.copy_demo()
        self.refs = []
        for i, ms in enumerate(SHOWN_AT_MS):
            self.assertEqual(self.pcrun("--snapshot", f"{ms}:ref{i}.png", "--timeout", "16000",
                                        "--", "diaschau", "show.txt"), 124)
            self.refs.append(cell_colours.reference(self.path(f"ref{i}.png"), COLS, ROWS))

    def differences(self, grid):
        return [cell_colours.mean_difference(grid, ref, COL0, 0) for ref in self.refs]

    def which(self, grid):
        """The picture the grid shows, or None."""
        d = self.differences(grid)
        best = min(range(len(d)), key=d.__getitem__)
        return best if d[best] < CLOSE else None

    def assert_margins_black(self, grid, right=True):
        """Beside the picture the PC's black."""
        for row in grid:
            for cell in row[:COL0] + (row[COL0 + COLS:] if right else []):
                self.assertEqual(cell[0], " ")
                self.assertEqual(cell[2], (0, 0, 0))


class PcrunTest(Pictures):
    def test_ans_snapshots_show_each_picture_in_its_colours(self):
        for i, ms in enumerate(SHOWN_AT_MS):
            self.assertEqual(self.pcrun("--snapshot", f"{ms}:at.ans", "--timeout", "16000",
                                        "--", "diaschau", "show.txt"), 124)
            with open(self.path("at.ans"), encoding="utf-8") as f:
                grid = cell_colours.cells(f.read())
            d = self.differences(grid)
            self.assertLess(d[i], CLOSE, f"picture {i}: {d}")
            self.assertTrue(all(d[k] > 4 * CLOSE for k in range(len(d)) if k != i), d)
            self.assert_margins_black(grid)

    def test_ans_of_the_text_screen_is_its_text(self):
        self.assertEqual(self.pcrun("--snapshot", "200:s.txt", "--snapshot", "200:s.ans",
                                    "--keys", "F10@300", "--", "diaschau", "fehlt.txt"), 0)
        lines, _ = self.text("s.txt")
        with open(self.path("s.ans"), encoding="utf-8") as f:
            grid = cell_colours.cells(f.read())
        self.assertTrue(any(lines))
        self.assertEqual(["".join(c[0] for c in row).rstrip() for row in grid], lines)


class TerminalTest(Pictures):
    def start(self):
        p = harness.Pane()
        self.addCleanup(p.close)
        # An empty DISPLAY is no display either.
        p.line(f"cd {shlex.quote(self.dir)} && t env -u WAYLAND_DISPLAY DISPLAY= "
               f"COLORTERM=truecolor \"$B/diaschau\" show.txt")
        return p

    def wait_picture(self, p, want):
        end = time.monotonic() + harness.DEADLINE_S
        while time.monotonic() < end:
            if self.which(cell_colours.cells(p.screen_sgr())) == want:
                return time.monotonic()
            time.sleep(0.05)
        self.fail(f"picture {want} never shown: {self.differences(cell_colours.cells(p.screen_sgr()))}")

    def test_the_demo_presentation_shows_every_picture_in_its_colours_and_time(self):
        p = harness.Pane()
        self.addCleanup(p.close)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                              "demo", "praesentation.sh")
        p.line(f"cd {shlex.quote(self.dir)} && PATH=\"$B:$PATH\" t env -u DISPLAY "
               f"-u WAYLAND_DISPLAY COLORTERM=truecolor bash {shlex.quote(script)}")
        # The film first (Esc ends it), then the question.
        p.wait_for(lambda lines: any("\u2550" in l for l in lines), "the film")
        p.keys("Escape")
        p.wait_for(lambda lines: any("[J]a" in l for l in lines), "the question")
        p.type("j")
        seen = [self.wait_picture(p, i) for i in range(len(STARTS_S))]
        # tmux leaves out erased cells at the end of a line.
        self.assert_margins_black(cell_colours.cells(p.screen_sgr()), right=False)
        for i in range(1, len(seen)):
            took = seen[i] - seen[0]
            self.assertAlmostEqual(took, STARTS_S[i] - STARTS_S[0], delta=0.8,
                                   msg=f"picture {i} after {took:.2f} s")
        rc, tty_same, lines = p.result()
        self.assertEqual((rc, tty_same), (0, True))
        self.assertIn("Ende der Vorführung. Vielen Dank!", lines)

    def test_keys_work_on_the_pictures(self):
        p = self.start()
        self.wait_picture(p, 0)
        p.wait_reading("diaschau")
        p.keys("End")
        self.wait_picture(p, 3)
        p.keys("Left")
        self.wait_picture(p, 2)
        p.keys("F10")
        rc, tty_same, lines = p.result()
        self.assertEqual((rc, tty_same), (0, True))
        # Back in text mode the show cleared the screen.
        tty_row = lines.index("TTY=same")
        self.assertTrue(all(line == "" for line in lines[:tty_row]), lines)

    def test_one_ctrl_c_goes_on_to_the_next_picture(self):
        p = self.start()
        seen = self.wait_picture(p, 0)
        p.wait_reading("diaschau")
        pressed = time.monotonic()
        p.keys("C-c")
        # The title stays 4 s; pressed early, it could not have gone yet.
        self.assertLess(pressed - seen, 1.5, "too slow to tell the key from the time")
        took = self.wait_picture(p, 1) - pressed
        self.assertLess(took, 1.5, f"the next picture came {took:.2f} s after Ctrl-C")
        self.assertEqual(p.command(), "diaschau", "the show ended")
        p.keys("F10")
        rc, tty_same, lines = p.result()
        self.assertEqual((rc, tty_same), (0, True))


if __name__ == "__main__":
    harness.main(__doc__)
