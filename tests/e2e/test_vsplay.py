#!/usr/bin/python3
"""bin/vsplay in a real terminal (a tmux pane) and bin/pcrun, from outside.

Usage: test_vsplay.py BIN_DIR [unittest arguments]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import test_waehle
from test_waehle import Pane, row_of

BIN = None
DEADLINE_S = test_waehle.DEADLINE_S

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


def wait_running(p):
    """Until vsplay runs with the terminal in raw mode and has taken every
    byte sent so far."""
    end = time.monotonic() + DEADLINE_S
    while True:
        if p.command() == "vsplay":
            lflag, pending = p._tty_state()
            if not lflag & termios.ICANON and pending == 0:
                return
        lines = p.screen()
        if any(re.fullmatch(r"RC=\d+", l) for l in lines):
            raise AssertionError("vsplay has ended; screen:\n" + "\n".join(lines))
        if time.monotonic() > end:
            raise AssertionError("vsplay never waited for a key; screen:\n" +
                                 "\n".join(p.screen()))
        time.sleep(0.05)


class TerminalTest(unittest.TestCase):
    def pane(self):
        p = Pane()
        self.addCleanup(p.close)
        return p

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
        wait_running(p)
        lines = p.wait_for(lambda ls: any("Fehler:" in l for l in ls), "the error window")
        row = next(i for i, l in enumerate(lines) if "Fehler:" in l)
        self.assertEqual(row, 12, "\n".join(lines))
        self.assertIn("Fehler: Datei C:DEMO.VSF nicht gefunden", lines[row])
        self.assertEqual(lines[0], "", "the screen was cleared")
        for key in (["Escape"], ["F10"], "b", "I", "w"):
            if isinstance(key, list):
                p.keys(*key)
            else:
                p.type(key)
            wait_running(p)
            time.sleep(0.3)
            self.assertEqual(p.command(), "vsplay", f"ended on {key!r}")
        p.type("a")
        rc, same, lines = p.result()
        self.assertEqual(rc, 1, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")

    def test_without_a_terminal(self):
        r = subprocess.run([os.path.join(BIN, "vsplay"), "DEMO"], stdin=subprocess.DEVNULL,
                           capture_output=True, start_new_session=True, timeout=DEADLINE_S)
        self.assertNotIn(r.returncode, (0, 1, 9))
        self.assertEqual(r.stdout, b"")
        self.assertEqual(len(r.stderr.decode(errors="replace").strip().splitlines()), 1,
                         r.stderr)


class PcrunTest(unittest.TestCase):
    """The same cases on the headless PC of bin/pcrun, in virtual time."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-vsplay-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def pcrun(self, *args):
        r = subprocess.run([os.path.join(BIN, "pcrun"), *args], capture_output=True,
                           timeout=DEADLINE_S, cwd=self.dir)
        return r.returncode

    def snapshot(self, name):
        with open(os.path.join(self.dir, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(len(lines), 27, "25 rows, the cursor line, the end")
        return [l.rstrip() for l in lines[:25]], lines[25]

    def test_usage(self):
        for words in BAD_COMMAND_LINES:
            with self.subTest(words=words):
                self.assertEqual(self.pcrun("--end", "usage.txt", "--", "vsplay", *words), 9)
                rows, cursor = self.snapshot("usage.txt")
                self.assertEqual(rows[:len(USAGE_LINES)], USAGE_LINES, "\n".join(rows))
                self.assertEqual(cursor, f"cursor 0 {len(USAGE_LINES)}")

    def test_missing_film(self):
        keys = "Esc@500,F10@600,b@700,I@800,w@900,a@3000"
        self.assertEqual(self.pcrun("--keys", keys, "--snapshot", "2000:win.txt", "--", "vsplay",
                                    "DEMO"), 1)
        rows, cursor = self.snapshot("win.txt")
        self.assertEqual(rows[12][18:], "│  Fehler: Datei C:DEMO.VSF nicht gefunden  │",
                         "\n".join(rows))
        self.assertEqual(rows[0], "", "the screen was cleared")
        self.assertEqual(cursor, "cursor 33 14")

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    BIN = test_waehle.BIN = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        sys.exit("tmux is missing; the set-up script installs it")
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
