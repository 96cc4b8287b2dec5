#!/usr/bin/python3
"""vsplay's colours as the terminal can show them, in a tmux pane: the
256-colour palette's cube for xterm-256color, the VGA's own colours with
COLORTERM=truecolor, and one line and exit code 126 where the terminal
cannot place its cursor.

Usage: test_vsplay_colours.py BIN_DIR [unittest arguments]
"""
import os
import re
import subprocess

import harness

# Yellow on blue, white on red, then a pause until a key.
FILM = 'fwd text 0 0 1E "Blau"\nfwd text 0 1 4F "Rot"\nboth delay 0\n'


class TerminalTest(harness.PaneTestCase):
    def play(self, env):
        p = self.pane()
        subprocess.run([harness.bin_file("vsf"), "make", "-", os.path.join(p.dir, "farben.vsf")],
                       input=FILM.encode(), check=True, capture_output=True)
        p.line(f"{env} t $B/vsplay FARBEN")
        p.wait_for(lambda lines: lines[:2] == ["Blau", "Rot"], "the film's two words")
        shown = p._tmux("capture-pane", "-p", "-e", "-S", "0", "-E", "1")
        p.keys("Escape")
        rc, same, _ = p.result()
        self.assertEqual((rc, same), (0, True))
        return shown

    def colours_of(self, shown, word):
        """The SGR parameters in force where `word` starts."""
        line = next(l for l in shown.split("\n") if word in l)
        return ";".join(re.findall(r"\x1b\[([0-9;]*)m", line[:line.index(word)]))

    def test_256_colours_near_the_vga_colours(self):
        shown = self.play("TERM=xterm-256color COLORTERM=")
        blau = self.colours_of(shown, "Blau")
        self.assertIn("38;5;227", blau)  # FFFF55
        self.assertIn("48;5;19", blau)   # 0000AA
        rot = self.colours_of(shown, "Rot")
        self.assertIn("38;5;231", rot)   # FFFFFF
        self.assertIn("48;5;124", rot)   # AA0000

    def test_truecolor_gives_the_vga_colours(self):
        shown = self.play("TERM=xterm-256color COLORTERM=truecolor")
        blau = self.colours_of(shown, "Blau")
        self.assertIn("38;2;255;255;85", blau)
        self.assertIn("48;2;0;0;170", blau)
        rot = self.colours_of(shown, "Rot")
        # White too: a theme may give the palette's white another colour.
        self.assertIn("38;2;255;255;255", rot)
        self.assertIn("48;2;170;0;0", rot)

    def test_terminal_without_cursor_addressing(self):
        for env in ("TERM=dumb", "TERM=no-such-terminal", "env -u TERM"):
            with self.subTest(env=env):
                p = self.pane()
                p.line(f"{env} $B/vsplay FARBEN; echo RC=$?")
                lines = p.wait_for(lambda ls: any(re.fullmatch(r"RC=\d+", l) for l in ls),
                                   "exit code")
                rc_row = max(i for i, l in enumerate(lines) if re.fullmatch(r"RC=\d+", l))
                self.assertEqual(lines[rc_row], "RC=126")
                self.assertRegex(lines[rc_row - 1], r"^vsplay: needs a terminal \(TERM")
                self.assertTrue(lines[rc_row - 2].endswith("echo RC=$?"), "\n".join(lines))


if __name__ == "__main__":
    harness.main(__doc__)
