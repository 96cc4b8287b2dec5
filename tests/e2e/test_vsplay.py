#!/usr/bin/python3
"""bin/vsplay in a real terminal (a tmux pane) and bin/pcrun, from outside.

Usage: test_vsplay.py BIN_DIR [unittest arguments]
"""
import harness
from harness import row_of

USAGE_LINES = [
    "",
    "-" * 58,
    "VELOSKOP Wiedergabe -",
    "",
    "",
    "",
    "",
    "",
    "Aufruf .: VSPLAY <Film-Datei> (-S<Geschwindigkeit>)",
    "",
    "            <Geschwindigkeit>  =  1...5",
    "",
]

BAD_COMMAND_LINES = [
    [],
    ["A", "B", "C"],
    ["-S2", "DEMO"],
    ["DEMO", "-S"],
    ["DEMO", "-S0"],
    ["DEMO", "-S6"],
    ["DEMO", "/S3"],
]


class TerminalTest(harness.PaneTestCase):
    def test_usage_at_the_cursor(self):
        for words in BAD_COMMAND_LINES:
            with self.subTest(words=words):
                p = self.pane()
                cmd = "t $B/vsplay" + "".join(" " + w for w in words)
                p.line(cmd)
                rc, same, lines = p.result(history=True)
                self.assertEqual(rc, 9, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")
                start = row_of(lines, cmd) + 1
                self.assertEqual(lines[start:start + len(USAGE_LINES)], USAGE_LINES,
                                 "\n".join(lines))
                self.assertEqual(lines[start + len(USAGE_LINES)], "TTY=same")

    def test_missing_film_in_the_error_window(self):
        p = self.pane()
        p.line("t $B/vsplay DEMO")
        p.wait_reading("vsplay")
        lines = p.wait_for(lambda ls: any("Fehler:" in l for l in ls), "the error window")
        row = next(i for i, l in enumerate(lines) if "Fehler:" in l)
        self.assertEqual(row, 12, "\n".join(lines))
        self.assertIn("Fehler: Datei C:DEMO.VSF nicht gefunden", lines[row])
        self.assertEqual(lines[0], "", "the screen was cleared")
        self.assert_keys_ignored(p, "vsplay", (["Escape"], ["F10"], "b", "I", "w"))
        p.type("a")
        rc, same, lines = p.result()
        self.assertEqual(rc, 1, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")

    def test_without_a_terminal(self):
        r = harness.run_without_terminal("vsplay", "DEMO")
        self.assertNotIn(r.returncode, (0, 1, 9))
        self.assertEqual(r.stdout, b"")
        self.assertEqual(len(r.stderr.decode(errors="replace").strip().splitlines()), 1,
                         r.stderr)


class PcrunTest(harness.PcrunTestCase):
    """The same cases on the headless PC of bin/pcrun, in virtual time."""

    def test_usage(self):
        for words in BAD_COMMAND_LINES:
            with self.subTest(words=words):
                self.assertEqual(self.pcrun("--end", "usage.txt", "--", "vsplay", *words), 9)
                rows, cursor = self.text("usage.txt")
                self.assertEqual(rows[:len(USAGE_LINES)], USAGE_LINES, "\n".join(rows))
                self.assertEqual(cursor, f"cursor 0 {len(USAGE_LINES)}")

    def test_missing_film(self):
        keys = "Esc@500,F10@600,b@700,I@800,w@900,a@3000"
        self.assertEqual(self.pcrun("--keys", keys, "--snapshot", "2000:win.txt", "--", "vsplay",
                                    "DEMO"), 1)
        rows, cursor = self.text("win.txt")
        self.assertEqual(rows[12][18:], "│  Fehler: Datei C:DEMO.VSF nicht gefunden  │",
                         "\n".join(rows))
        self.assertEqual(rows[0], "", "the screen was cleared")
        self.assertEqual(cursor, "cursor 33 14")


if __name__ == "__main__":
    harness.main(__doc__)
