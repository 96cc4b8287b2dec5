#!/usr/bin/python3
"""bin/vsplay playing the demo film in a tmux pane, and bin/pcrun playing it
in virtual time.

Usage: test_vsplay_film.py BIN_DIR [unittest arguments]
"""
import os
import shutil

import harness

TITLE = "              ║          Willkommen zur Filmvorführung           ║"
PROMPT = " Weiter mit der Leertaste ..."

# The demo film's screen at its pause point.
AT_PAUSE = [
    "",
    "",
    "              ╔" + "═" * 50 + "╗",
    "              ║" + " " * 50 + "║",
    TITLE,
    "              ║" + " " * 50 + "║",
    "              ╚" + "═" * 50 + "╝",
    "",
    "",
    " " * 60 + "Bewegung",
    "",
    "",
    "          Farben: Rot Grün Blau Gelb Magenta blinkend und  invers",
    "",
    "          " + "█" * 60,
    "                      ┌─────────────┬────────────────────┐",
    "                      │ Taste       │ Wirkung            │",
    "                      ├─────────────┼────────────────────┤",
    "                      │ Leertaste   │ Pause und weiter   │",
    "                      │ + und -     │ schneller, zurück  │",
    "                      │ Eingabe     │ vorwärts, normal   │",
    "                      │ Esc, F10    │ Ende               │",
    "                      └─────────────┴────────────────────┘",
    "",
    PROMPT,
]


def demo_dir():
    return os.path.join(os.path.dirname(harness.BIN), "demo")


class TerminalTest(harness.PaneTestCase):
    def pane(self):
        p = super().pane()
        out = os.path.join(p.dir, "output.bin")
        p._tmux("pipe-pane", "-o", f"cat >{out}")

        def output():
            with open(out, "rb") as f:
                return f.read()

        p.output = output
        p.line(f"cd {demo_dir()}")
        return p

    def cursor(self, p):
        flag, x, y = p._tmux("display-message", "-p",
                             "#{cursor_flag} #{cursor_x} #{cursor_y}").split()
        return flag == "1", int(x), int(y)

    def test_demo_film_plays_and_f10_ends_it(self):
        p = self.pane()
        p.line("t $B/vsplay DEMO")
        p.wait_reading("vsplay")
        p.wait_for(lambda ls: TITLE in ls, "the title")
        # The word moves: seen at two places on its row.
        places = set()
        p.wait_for(lambda ls: len(ls) > 9 and ls[9].strip() == "Bewegung" and
                   places.add(len(ls[9]) - 8) is None and len(places) > 1, "a moving word")
        # At the pause point the cursor is a block at the end of the prompt.
        lines = p.wait_for(lambda ls: PROMPT in ls, "the pause point")
        self.assertEqual(lines[:len(AT_PAUSE)], AT_PAUSE, "\n".join(lines))
        self.assertEqual(self.cursor(p), (True, 30, 24))
        out = p.output()
        self.assertIn(b"\x1b[?25l", out, "the film hid the cursor")
        self.assertIn(b"\x1b[1 q", out, "the film set a block cursor")
        p.wait_reading("vsplay")
        p.keys("F10")
        rc, same, lines = p.result()
        self.assertEqual(rc, 0, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")
        self.assertTrue(self.cursor(p)[0], "the cursor is shown again")

    def test_demo_film_plays_to_its_end_and_backward(self):
        for key, last_seen in ((" ", "* Ende *"), ("-", "Bewegung")):
            with self.subTest(key=key):
                p = self.pane()
                p.line("t $B/vsplay DEMO")
                p.wait_reading("vsplay")
                p.wait_for(lambda ls: PROMPT in ls, "the pause point")
                p.wait_reading("vsplay")
                p.type(key)
                # Forward the film runs on to its last picture; backward the
                # moving word goes back to the left edge.
                if key == "-":
                    p.wait_for(lambda ls: len(ls) > 9 and ls[9] == last_seen, "the word back home")
                    p.wait_for(lambda ls: PROMPT not in ls and len(ls) < 8, "the film undone")
                else:
                    p.wait_for(lambda ls: any(last_seen in l for l in ls), "the end of the film")
                    # The block of the prompt, then the underline that walks.
                    out = p.output()
                    self.assertGreater(out.rfind(b"\x1b[3 q"), out.find(b"\x1b[1 q"))
                rc, same, lines = p.result()
                self.assertEqual(rc, 0, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")
                self.assertNotIn(TITLE, lines, "the screen was cleared at the end")


class PcrunTest(harness.PcrunTestCase):
    """In virtual time the demo film's screens come at the same times in
    every run."""

    def setUp(self):
        super().setUp()
        shutil.copy(os.path.join(demo_dir(), "DEMO.VSF"), self.dir)

    def pcrun(self, *args):
        return super().pcrun("--timeout", "60000", *args, "--", "vsplay", "DEMO")

    def test_screens_at_given_times(self):
        snaps = ["100:start.txt", "5000:pause.txt", "5000:pause.cells", "5990:pause2.txt",
                 "7200:ende.txt", "7200:ende.cells", "9500:gone.txt"]
        args = ["--keys", "Space@6000"]
        for s in snaps:
            args += ["--snapshot", s]
        self.assertEqual(self.pcrun(*args), 0)
        rows, _ = self.text("start.txt")
        self.assertEqual(rows, [""] * 25, "only the blue screen so far")
        rows, cursor = self.text("pause.txt")
        self.assertEqual(rows, AT_PAUSE)
        self.assertEqual(cursor, "cursor 30 24")
        self.assertEqual(self.text("pause2.txt"), self.text("pause.txt"), "waits for the key")
        cell = self.cells("pause.cells")
        self.assertEqual(cell(0, 0), (ord(" "), 0x1F))
        self.assertEqual(cell(25, 4), (ord("W"), 0x1E))
        self.assertEqual(cell(45, 12), (ord("b"), 0x9F))  # blinkend
        self.assertEqual(cell(1, 24), (ord("W"), 0x70))
        rows, _ = self.text("ende.txt")
        self.assertEqual(rows[24], " " * 33 + "* Ende *")
        self.assertEqual(self.cells("ende.cells")(33, 24), (ord("*"), 0x9E))
        rows, cursor = self.text("gone.txt")
        self.assertEqual(rows, [""] * 25)
        self.assertEqual(cursor, "cursor 0 0")

    def test_same_screens_every_run(self):
        for run in range(2):
            self.assertEqual(self.pcrun("--keys", "-@2000,+@2600,Space@3000,Space@3500,Space@9000",
                                        "--snapshot", f"2800:r{run}.cells",
                                        "--snapshot", f"3400:s{run}.cells",
                                        "--end", f"e{run}.cells"), 0)
        for name in ("r", "s", "e"):
            with open(self.path(name + "0.cells")) as a, open(self.path(name + "1.cells")) as b:
                self.assertEqual(a.read(), b.read(), name)


if __name__ == "__main__":
    harness.main(__doc__)
