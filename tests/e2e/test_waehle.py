#!/usr/bin/python3
"""bin/waehle in a real terminal (a tmux pane) and bin/pcrun, from outside.

Usage: test_waehle.py BIN_DIR [unittest arguments]
"""
import fcntl
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

BIN = None
DEADLINE_S = 30.0  # generous: CI machines may be loaded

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


class Pane:
    """A tmux server of its own with one 80x25 pane running a plain bash.

    The shell runs without line editing, so the terminal stays in canonical
    mode while bash waits and leaves it only when waehle takes it.
    """

    counter = 0

    def __init__(self):
        Pane.counter += 1
        self.sock = f"e2e-waehle-{os.getpid()}-{Pane.counter}"
        self.dir = tempfile.mkdtemp(prefix="e2e-waehle-")
        env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        env.update(B=BIN, LANG="C.UTF-8", HISTFILE="/dev/null")
        self._tmux("new-session", "-d", "-x", "80", "-y", "25", "-c", self.dir,
                   "bash --norc --noprofile --noediting -i", env=env)
        try:
            self.socket_path = self._tmux("display-message", "-p", "#{socket_path}").strip()
            self.tty = self._tmux("display-message", "-p", "#{pane_tty}").strip()
            # t CMD...: runs CMD, then reports whether the terminal modes
            # came back as they were, and the exit code.
            self.line("PS1='$ '; t() { s=$(stty -g); \"$@\"; r=$?; "
                      '[ "$s" = "$(stty -g)" ] && echo TTY=same || echo TTY=changed; echo RC=$r; }')
            self.line("clear")
            self.wait_for(lambda lines: lines == ["$"], "a clear screen")
        except BaseException:
            self.close()
            raise

    def _tmux(self, *args, env=None):
        cmd = ["tmux", "-L", self.sock, "-f", "/dev/null", *args]
        return subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.sock, "kill-server"], capture_output=True)
        if getattr(self, "socket_path", None):
            try:
                os.unlink(self.socket_path)
            except FileNotFoundError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def line(self, text):
        self.type(text)
        self.keys("Enter")

    def type(self, text):
        self._tmux("send-keys", "-l", text)

    def keys(self, *names):
        self._tmux("send-keys", *names)

    def raw(self, data: bytes):
        self._tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    def screen(self, history=False):
        extra = ["-S", "-"] if history else []
        text = self._tmux("capture-pane", "-p", "-J", *extra)
        lines = [l.rstrip() for l in text.split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

    def command(self):
        return self._tmux("display-message", "-p", "#{pane_current_command}").strip()

    def _tty_state(self):
        fd = os.open(self.tty, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            lflag = termios.tcgetattr(fd)[3]
            pending = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
            return lflag, pending
        finally:
            os.close(fd)

    def wait_for(self, pred, what, history=False):
        end = time.monotonic() + DEADLINE_S
        while True:
            lines = self.screen(history)
            if pred(lines):
                return lines
            if time.monotonic() > end:
                raise AssertionError(f"no {what} within {DEADLINE_S} s; screen:\n" +
                                     "\n".join(lines))
            time.sleep(0.05)

    def wait_reading(self):
        """Until waehle runs with the terminal in raw mode and has taken
        every byte sent so far."""
        end = time.monotonic() + DEADLINE_S
        while True:
            if self.command() == "waehle":
                lflag, pending = self._tty_state()
                if not lflag & termios.ICANON and pending == 0:
                    return
            lines = self.screen()
            if any(re.fullmatch(r"RC=\d+", l) for l in lines):
                raise AssertionError("waehle has ended; screen:\n" + "\n".join(lines))
            if time.monotonic() > end:
                raise AssertionError("waehle never waited for a key; screen:\n" +
                                     "\n".join(self.screen()))
            time.sleep(0.05)

    def result(self, history=False):
        """(exit code, terminal modes as before, screen) of the last t run.

        The mode report follows whatever the run left on its line."""
        lines = self.wait_for(lambda ls: any(re.fullmatch(r"RC=\d+", l) for l in ls),
                              "exit code", history)
        rc_row = max(i for i, l in enumerate(lines) if re.fullmatch(r"RC=\d+", l))
        return int(lines[rc_row][3:]), lines[rc_row - 1].endswith("TTY=same"), lines


def row_of(lines, text):
    rows = [i for i, l in enumerate(lines) if l.endswith(text)]
    assert rows, f"{text!r} not on screen:\n" + "\n".join(lines)
    return rows[-1]


class TerminalTest(unittest.TestCase):
    def pane(self):
        p = Pane()
        self.addCleanup(p.close)
        return p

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
                p.wait_reading()
                for k in ignored:
                    self.send(p, k)
                    p.wait_reading()
                    time.sleep(0.3)
                    self.assertEqual(p.command(), "waehle", f"ended on {k!r}")
                self.send(p, key)
                rc, same, lines = p.result()
                self.assertEqual(rc, code, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")

    @staticmethod
    def send(p, key):
        if isinstance(key, bytes):
            p.raw(key)
        elif isinstance(key, list):
            p.keys(*key)
        else:
            p.type(key)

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
        p.wait_reading()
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
                r = subprocess.run([os.path.join(BIN, "waehle"), mask], stdin=subprocess.DEVNULL,
                                   capture_output=True, start_new_session=True,
                                   timeout=DEADLINE_S)
                self.assertEqual(r.returncode, 126)
                self.assertEqual(r.stdout, b"")
                err = r.stderr.decode(errors="replace")
                self.assertEqual(len(err.strip().splitlines()), 1, err)
                self.assertIn(says, err)

class PcrunTest(unittest.TestCase):
    """The same cases on the headless PC of bin/pcrun, in virtual time."""

    def pcrun(self, *args):
        r = subprocess.run([os.path.join(BIN, "pcrun"), *args], capture_output=True,
                           timeout=DEADLINE_S, cwd=self.dir)
        return r.returncode

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-pcrun-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def snapshot(self, name):
        with open(os.path.join(self.dir, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(len(lines), 27, "25 rows, the cursor line, the end")
        self.assertTrue(all(len(l) == 80 for l in lines[:25]))
        return [l.rstrip() for l in lines[:25]], lines[25]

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
                rows, cursor = self.snapshot("help.txt")
                self.assertIsNone(help_mismatch(rows, 0), "\n".join(rows))
                self.assertEqual(rows[len(HELP_LINES):], [""] * (25 - len(HELP_LINES)))
                self.assertEqual(cursor, f"cursor 0 {len(HELP_LINES)}")

    def test_waiting_shows_nothing(self):
        self.assertEqual(self.pcrun("--keys", "x@200,j@1000", "--snapshot", "500:wait.txt",
                                    "--", "waehle", "JN"), 1)
        rows, cursor = self.snapshot("wait.txt")
        self.assertEqual(rows, [""] * 25)
        self.assertEqual(cursor, "cursor 0 0")

    def test_ctrl_break(self):
        self.assertEqual(self.pcrun("--keys", "Ctrl-Break", "--end", "break.txt", "--", "waehle",
                                    "JN"), 255)
        rows, cursor = self.snapshot("break.txt")
        self.assertEqual(rows[:2], ["^C", ""])
        self.assertEqual(cursor, "cursor 0 1")

if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    BIN = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        sys.exit("tmux is missing; the set-up script installs it")
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
