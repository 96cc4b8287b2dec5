#!/usr/bin/python3
"""The programs run by shell scripts: a single Ctrl-C is the program's own
answer and the script goes on, Ctrl-C twice ends the script, the shell's job
control reaches the program (in test_terminal.py). In a pseudo-terminal of its own for every shell
at hand (dash, bash, busybox sh, zsh), and in a tmux pane.

Usage: test_scripts.py BIN_DIR [unittest arguments]
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import tempfile
import termios
import time
import unittest

import harness



def shells():
    """(name, argv start) of each shell installed."""
    found = []
    for name, argv in (("dash", ["dash"]), ("bash", ["bash"]), ("busybox sh", ["busybox", "sh"]),
                       ("zsh", ["zsh"])):
        path = shutil.which(argv[0])
        if path:
            found.append((name, [path, *argv[1:]]))
    return found


def demo_dir():
    return os.path.join(os.path.dirname(harness.BIN), "demo")


class Script:
    """`shell -c script` on a pseudo-terminal of its own, the test playing the
    terminal."""

    def __init__(self, argv, script, cwd):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.environ.update(TERM="xterm", LANG="C.UTF-8")
            os.execv(argv[0], [*argv, "-c", script])
        self.found = termios.tcgetattr(self.master)
        self.out = b""

    def read(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    self.out += os.read(self.master, 65536)
                except OSError:
                    return

    def raw(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def wait_raw(self):
        end = time.monotonic() + harness.DEADLINE_S
        while not self.raw():
            if time.monotonic() > end:
                raise AssertionError(f"the program never took the terminal: {self.out!r}")
            self.read(0.02)

    def wait_asking(self):
        """Types a key that no mask holds and waits until the program has read
        it: it reads keys only when it asks for one, so by then it has set up
        its own Ctrl-Break handling, and a Ctrl-C is its answer, not a key
        that came too early."""
        slave = os.open(os.readlink(f"/proc/{self.pid}/fd/0"),
                        os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            os.write(self.master, b"x")
            end = time.monotonic() + harness.DEADLINE_S
            while struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]:
                if time.monotonic() > end:
                    raise AssertionError(f"the program never read a key: {self.out!r}")
                self.read(0.02)
        finally:
            os.close(slave)

    def wait_shown(self, text):
        end = time.monotonic() + harness.DEADLINE_S
        while text.encode() not in self.out:
            if time.monotonic() > end:
                raise AssertionError(f"no {text!r} within {harness.DEADLINE_S} s")
            self.read(0.05)

    def end(self):
        """The shell's wait status, once it has ended."""
        end = time.monotonic() + harness.DEADLINE_S
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.read(0.05)
                return status
            if time.monotonic() > end:
                os.kill(self.pid, signal.SIGKILL)
                raise AssertionError(f"the script never ended: {self.out[-300:]!r}")
            self.read(0.05)

    def close(self):
        os.close(self.master)


class PtyTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-scripts-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def script(self, argv, text, cwd=None):
        s = Script(argv, text, cwd or self.dir)
        self.addCleanup(s.close)
        return s

    def rc(self):
        path = os.path.join(self.dir, "rc")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return f.read().strip()

    def test_one_ctrl_c_is_the_programs_answer_and_the_script_goes_on(self):
        for name, argv in shells():
            with self.subTest(shell=name):
                rc = os.path.join(self.dir, "rc")
                s = self.script(argv, f'{harness.bin_file("waehle")} JN; echo $? > {rc}; '
                                'echo weiter')
                s.wait_raw()
                s.wait_asking()
                os.write(s.master, b"\x03")
                status = s.end()
                self.assertEqual(self.rc(), "255", s.out[-200:])
                self.assertTrue(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, status)
                self.assertIn(b"weiter", s.out)
                self.assertEqual(termios.tcgetattr(s.master), s.found)
                os.unlink(rc)

    def test_ctrl_c_twice_ends_the_script(self):
        for name, argv in shells():
            with self.subTest(shell=name):
                rc = os.path.join(self.dir, "rc")
                s = self.script(argv, f'{harness.bin_file("vsplay")} DEMO; echo $? > {rc}',
                                demo_dir())
                s.wait_raw()
                s.wait_shown("Willkommen")
                # The player ignores the first, the PC's Ctrl-Break.
                os.write(s.master, b"\x03")
                s.read(0.3)
                self.assertTrue(s.raw(), "ended at one Ctrl-C")
                os.write(s.master, b"\x03")
                status = s.end()
                self.assertIsNone(self.rc(), "the script went on")
                self.assertTrue(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGINT
                                or os.WIFEXITED(status) and os.WEXITSTATUS(status) == 130,
                                status)
                self.assertEqual(termios.tcgetattr(s.master), s.found)


class TerminalTest(harness.PaneTestCase):
    def test_one_ctrl_c_under_sh_and_bash(self):
        p = self.pane()
        for shell in ("dash", "bash"):
            with self.subTest(shell=shell):
                p.line(f"{shell} -c '$B/waehle JN; echo RC=$?; echo weiter'")
                p.wait_reading("waehle")
                # A key no mask holds, read once waehle asks for keys: a
                # Ctrl-C before that would come before its Ctrl-Break handler.
                p.type("x")
                p.wait_reading("waehle")
                p.keys("C-c")
                rc, _, lines = p.result()
                self.assertEqual(rc, 255, "\n".join(lines))
                p.wait_for(lambda ls: "weiter" in ls, "the script going on")
                p.clear()


if __name__ == "__main__":
    harness.main(__doc__)
