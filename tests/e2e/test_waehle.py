#!/usr/bin/python3
"""bin/waehle in a real terminal (a tmux pane) and bin/pcrun, from outside.

Usage: test_waehle.py BIN_DIR [unittest arguments]
"""
import re

import harness
from harness import row_of

HELP_LINES = [
    None,  # the banner, checked apart
    "",
    "Liest Zeichen von der Tastatur,",
    "Gibt Positions des Zeichens in der Maske",
    "als ERRORLEVEL zur Verarbeitung im Batch zurück.",
    "",
    "Beispiel:  WAEHLE ABCD",
    "           liest Zeichen von der Tastatur, bis ein",
    "           a,b,c oder d eingegeben wird.",
    "           Für B wird beispielsweise 2 zurückgegeben.",
    "",
]
BANNER = re.compile(r"^WAEHLE\.EXE    \S")


def help_mismatch(lines, start):
    """None when lines[start:] begins with the help text, else what differs."""
    got = lines[start:start + len(HELP_LINES)]
    if len(got) < len(HELP_LINES):
        return f"only {len(got)} lines after row {start}"
    if not BANNER.match(got[0]):
        return f"banner {got[0]!r}"
    for i, want in enumerate(HELP_LINES[1:], 1):
        if got[i] != want:
            return f"help line {i + 1}: {got[i]!r}, wanted {want!r}"
    return None


class TerminalTest(harness.PaneTestCase):
    def test_help_text_at_the_cursor(self):
        # The last case starts at the bottom row, so the text has to scroll.
        for args, fill in (("", 0), (" AB CD", 0), (" AB CD", 30)):
            with self.subTest(args=args, fill=fill):
                p = self.pane()
                if fill:
                    p.line(f"seq {fill}")
                    p.wait_for(lambda ls: ls[-1:] == ["$"], "a prompt after seq")
                cmd = f"t $B/waehle{args}"
                p.line(cmd)
                rc, same, lines = p.result(history=True)
                self.assertEqual(rc, 0)
                self.assertTrue(same, "terminal modes changed")
                start = row_of(lines, cmd) + 1
                self.assertIsNone(help_mismatch(lines, start), "\n".join(lines))
                self.assertEqual(lines[start + len(HELP_LINES)], "TTY=same")

    def test_help_text_is_not_standard_output(self):
        for args in ("", " AB CD"):
            with self.subTest(args=args):
                p = self.pane()
                cmd = f"$B/waehle{args} >out.txt; echo RC=$?; wc -c <out.txt"
                p.line(cmd)
                lines = p.wait_for(
                    lambda ls: len(ls) >= 3 and ls[-3].startswith("RC=") and ls[-1] == "$",
                    "exit code")
                start = row_of(lines, cmd) + 1
                self.assertIsNone(help_mismatch(lines, start), "\n".join(lines))
                self.assertEqual(lines[start + len(HELP_LINES):], ["RC=0", "0", "$"])

    def test_answers(self):
        AE, AE_UPPER = "ä".encode(), "Ä".encode()
        cases = [
            # mask, keys ignored first, the answering key, exit code
            ("abcd", [], "b", 2),
            ("abcd", [], "B", 2),
            ("JNj", [], "j", 1),
            ("123", [["F3"], ["Up"], ["Down"], ["Left"], ["Right"], "x"], "3", 3),
            ("ä", [AE_UPPER], AE, 1),
        ]
        for mask, ignored, key, code in cases:
            with self.subTest(mask=mask, key=key):
                p = self.pane()
                p.line(f"t $B/waehle {mask}")
                p.wait_reading("waehle")
                self.assert_keys_ignored(p, "waehle", ignored)
                p.send(key)
                rc, same, lines = p.result()
                self.assertEqual(rc, code, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")

    def test_key_typed_before_start_is_read_first(self):
        p = self.pane()
        p.line("sleep 3; t $B/waehle JN")
        p.wait_for(lambda ls: p.command() == "sleep", "sleep running")
        p.type("n")
        p.wait_for(lambda ls: ls and ls[-1] == "n", "the echo of n")
        self.assertEqual(p.command(), "sleep", "the machine is too slow to type before the start")
        rc, same, lines = p.result()
        self.assertEqual(rc, 2, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")
        # The terminal echoed the n before the start; the prompt adds nothing.
        self.assertEqual(lines[-3:-1], ["nTTY=same", "RC=2"])

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        p = self.pane()
        cmd = "t $B/waehle JN"
        p.line(cmd)
        p.wait_reading("waehle")
        p.keys("C-c")
        rc, same, lines = p.result()
        self.assertEqual(rc, 255)
        self.assertTrue(same, "terminal modes changed")
        start = row_of(lines, cmd) + 1
        self.assertEqual(lines[start:start + 2], ["^C", "TTY=same"])

    def test_without_a_terminal(self):
        # 126 can never be an answer: the command tail leaves room for 125.
        for mask, says in (("JN", "terminal"), ("J€", "€")):
            with self.subTest(mask=mask):
                r = harness.run_without_terminal("waehle", mask)
                self.assertEqual(r.returncode, 126)
                self.assertEqual(r.stdout, b"")
                err = r.stderr.decode(errors="replace")
                self.assertEqual(len(err.strip().splitlines()), 1, err)
                self.assertIn(says, err)


class PcrunTest(harness.PcrunTestCase):
    """The same cases on the headless PC of bin/pcrun, in virtual time."""

    def test_answers(self):
        cases = [
            ("abcd", "b", 2),
            ("abcd", "B", 2),
            ("JNj", "j", 1),
            ("123", "F3,Up,Down,Left,Right,3", 3),
            ("123", "F3,Up,Down,Left,Right", 124),
            ("ä", "Ä,ä", 1),
            ("ä", "Ä", 124),
            # Typed at once, before the program reads.
            ("JN", "x@0,n@0,j", 2),
        ]
        for mask, keys, code in cases:
            with self.subTest(mask=mask, keys=keys):
                self.assertEqual(self.pcrun("--timeout", "60000", "--keys", keys, "--", "waehle",
                                            mask), code)

    def test_help_text(self):
        for args in ([], ["AB", "CD"]):
            with self.subTest(args=args):
                self.assertEqual(self.pcrun("--end", "help.txt", "--", "waehle", *args), 0)
                rows, cursor = self.text("help.txt")
                self.assertIsNone(help_mismatch(rows, 0), "\n".join(rows))
                self.assertEqual(rows[len(HELP_LINES):], [""] * (25 - len(HELP_LINES)))
                self.assertEqual(cursor, f"cursor 0 {len(HELP_LINES)}")

    def test_waiting_shows_nothing(self):
        self.assertEqual(self.pcrun("--keys", "x@200,j@1000", "--snapshot", "500:wait.txt",
                                    "--", "waehle", "JN"), 1)
        rows, cursor = self.text("wait.txt")
        self.assertEqual(rows, [""] * 25)
        self.assertEqual(cursor, "cursor 0 0")

    def test_ctrl_break(self):
        self.assertEqual(self.pcrun("--keys", "Ctrl-Break", "--end", "break.txt", "--", "waehle",
                                    "JN"), 255)
        rows, cursor = self.text("break.txt")
        self.assertEqual(rows[:2], ["^C", ""])
        self.assertEqual(cursor, "cursor 0 1")


if __name__ == "__main__":
    harness.main(__doc__)
