#!/usr/bin/python3
"""vsplay's error window from outside: bin/pcrun headless and bin/vsplay in a
tmux pane, for the films that cannot be opened.

Usage: test_vsplay_errors.py BIN_DIR [unittest arguments]
"""
import os

import harness

# Completes to C:\ABCDEFGH\...\NAMEXY.VSF, 67 characters.
LONG_NAME = "c:/" + "abcdefgh/" * 6 + "namexy"

# (command-line words, first line of the window)
CASES = [
    (["DEMO"], "Fehler: Datei C:DEMO.VSF nicht gefunden"),
    (["demo.txt"], "Fehler: Datei C:DEMO.VSF nicht gefunden"),
    (["B:DEMO"], "Fehler: Ungültiges Laufwerk B:"),
    (["A:DEMO"], "Fehler: Laufwerk A: nicht bereit"),
    ([LONG_NAME], "Fehler: Dateiname fehlerhaft"),
]

IGNORED = "Esc@500,F10@600,b@700,B@750,i@800,I@850,w@900,W@950"


def window_rows(first_line):
    """The seven rows of the window around first_line, centred as the player
    centres it, and its left column."""
    width = len(first_line)
    col = 37 - width // 2
    inner = width + 4
    rows = ["╒" + "═" * inner + "╕",
            "│" + " " * inner + "│",
            "│  " + first_line + "  │",
            "│" + " " * inner + "│",
            "│  " + "<A>bbrechen".ljust(width) + "  │",
            "│" + " " * inner + "│",
            "╘" + "═" * inner + "╛"]
    return rows, col


class PcrunTest(harness.PcrunTestCase):
    """In virtual time: every case with its window, its beep and its end."""

    def assert_window(self, rows, cursor, first_line):
        want, col = window_rows(first_line)
        for i, row in enumerate(want):
            self.assertEqual(rows[10 + i][col:col + len(row)], row, "\n".join(rows))
            self.assertEqual(rows[10 + i][:col].strip(), "", "\n".join(rows))
        self.assertEqual(cursor, f"cursor {col + 15} 14")

    def test_windows(self):
        for words, first_line in CASES:
            with self.subTest(words=words):
                keys = IGNORED + ",a@3000"
                rc = self.pcrun("--keys", keys, "--snapshot", "2000:win.txt", "--snapshot",
                                "2000:win.cells", "--beeps", "beeps.txt", "--end", "end.txt",
                                "--", "vsplay", *words)
                self.assertEqual(rc, 1)
                rows, cursor = self.text("win.txt")
                self.assert_window(rows, cursor, first_line)
                self.assertEqual(rows[:10] + rows[17:], [""] * 18, "the screen was cleared")

                cell = self.cells("win.cells")
                col = window_rows(first_line)[1]
                self.assertEqual(cell(col, 10), (0xD5, 0x40), "red frame")
                self.assertEqual(cell(col + 3, 12)[1], 0x0C, "light red text")
                self.assertEqual(cell(col + 3, 14), (ord("<"), 0x0A), "green key")
                self.assertEqual(cell(col + 6, 14), (ord("b"), 0x07))

                # One beep of 1760 Hz for 300 ms, which the tick makes 5 or 6
                # ticks of 55 ms.
                with open(self.path("beeps.txt")) as f:
                    beeps = [l.split() for l in f.read().splitlines()]
                self.assertEqual(len(beeps), 1, beeps)
                start, hz, length = map(int, beeps[0])
                self.assertLess(start, 500)
                self.assertLess(abs(hz - 1760), 5)
                self.assertTrue(270 <= length <= 335, length)

                # Closed again: the cleared screen, the cursor where the
                # player put it.
                rows, cursor = self.text("end.txt")
                self.assertEqual(rows, [""] * 25)
                self.assertEqual(cursor, "cursor 0 0")

    def test_only_a_ends_it(self):
        self.assertEqual(self.pcrun("--keys", IGNORED, "--timeout", "5000", "--", "vsplay",
                                    "DEMO"), 124)
        self.assertEqual(self.pcrun("--keys", IGNORED + ",A@3000", "--", "vsplay", "DEMO"), 1)

    def test_film_name_brought_into_8_3(self):
        os.mkdir(self.path("filme"))
        rc = self.pcrun("--drive", f"C={self.dir}", "--keys", "a@3000", "--snapshot",
                        "2000:win.txt", "--", "vsplay", "c:/filme/verylongname")
        self.assertEqual(rc, 1)
        rows, cursor = self.text("win.txt")
        self.assert_window(rows, cursor, "Fehler: Datei C:VERYLONG.VSF nicht gefunden")

        # The cut name finds no near match; the long name's alias opens it
        # (an empty film ends at once with 0).
        open(self.path("filme/verylongname.vsf"), "wb").close()
        rc = self.pcrun("--drive", f"C={self.dir}", "--keys", "a@3000", "--snapshot",
                        "2000:win.txt", "--", "vsplay", "c:/filme/verylongname")
        self.assertEqual(rc, 1)
        rows, cursor = self.text("win.txt")
        self.assert_window(rows, cursor, "Fehler: Datei C:VERYLONG.VSF nicht gefunden")
        rc = self.pcrun("--drive", f"C={self.dir}", "--timeout", "10000", "--", "vsplay",
                        "c:/filme/verylo~1")
        self.assertEqual(rc, 0)

    def test_two_floppy_drives_ask_dos_for_b(self):
        rc = self.pcrun("--floppies", "2", "--keys", "a@3000", "--snapshot", "2000:win.txt",
                        "--", "vsplay", "B:DEMO")
        self.assertEqual(rc, 1)
        rows, cursor = self.text("win.txt")
        self.assert_window(rows, cursor, "Fehler: Laufwerk B: nicht bereit")

    def test_no_memory_for_the_screen_under_the_window(self):
        rc = self.pcrun("--memory", "0", "--keys", "a@3000", "--snapshot", "2000:win.txt",
                        "--snapshot", "2000:win.cells", "--beeps", "beeps.txt", "--end",
                        "end.txt", "--", "vsplay", "DEMO")
        self.assertEqual(rc, 1)
        # The notice's beep, then the window's: the clock runs without
        # free memory too.
        with open(self.path("beeps.txt")) as f:
            lengths = [int(l.split()[2]) for l in f.read().splitlines()]
        self.assertEqual(len(lengths), 2, lengths)
        self.assertTrue(all(270 <= n <= 335 for n in lengths), lengths)
        rows, cursor = self.text("win.txt")
        self.assertEqual(rows[0], " " * 62 + " Speichermangel !")
        cell = self.cells("win.cells")
        self.assertEqual([cell(x, 0)[1] for x in range(62, 80)], [0x40] * 18)
        self.assertEqual(cell(61, 0), (0x20, 0x07))
        self.assert_window(rows, cursor, "Fehler: Datei C:DEMO.VSF nicht gefunden")
        # Nothing was saved, so the window and the echoed A stay.
        rows, cursor = self.text("end.txt")
        self.assertIn("Fehler: Datei C:DEMO.VSF nicht gefunden", rows[12])
        self.assertEqual(rows[14][18:34], "│  <A>bbrechen A")


class TerminalTest(harness.PaneTestCase):
    """bin/vsplay on the terminal, for the drive and name cases."""

    def window_lines(self, p, first_line):
        lines = p.wait_for(lambda ls: len(ls) > 12 and first_line in ls[12], "the error window")
        want, col = window_rows(first_line)
        for i, row in enumerate(want):
            self.assertEqual(lines[10 + i][col:], row, "\n".join(lines))
        return lines

    def test_windows(self):
        for words, first_line in CASES[2:]:
            with self.subTest(words=words):
                p = self.pane()
                p.line("t $B/vsplay " + " ".join(words))
                p.wait_reading("vsplay")
                lines = self.window_lines(p, first_line)
                self.assertEqual(lines[:10], [""] * 10, "the screen was cleared")
                self.assert_keys_ignored(p, "vsplay", (["Escape"], ["F10"], "B", "i", "W"))
                p.type("A")
                rc, same, lines = p.result()
                self.assertEqual(rc, 1, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")

    def test_film_name_brought_into_8_3(self):
        p = self.pane()
        os.mkdir(os.path.join(p.dir, "filme"))
        p.line("t $B/vsplay filme/verylongname")
        p.wait_reading("vsplay")
        self.window_lines(p, "Fehler: Datei C:VERYLONG.VSF nicht gefunden")
        p.type("a")
        rc, same, lines = p.result()
        self.assertEqual(rc, 1, "\n".join(lines))

        open(os.path.join(p.dir, "filme", "verylongname.vsf"), "wb").close()
        p.clear()
        p.line("t $B/vsplay filme/verylo~1")
        rc, same, lines = p.result()
        self.assertEqual(rc, 0, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")


if __name__ == "__main__":
    harness.main(__doc__)
