"""What the end-to-end tests share: a tmux pane running a plain bash, bin/pcrun
in a folder of its own, the snapshots pcrun writes, and the start of a test
script.

A script calls main(__doc__) with BIN_DIR as its first argument.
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


def bin_file(name):
    return os.path.join(BIN, name)


def run_without_terminal(*args):
    """A program of BIN_DIR with no terminal to take: stdin from /dev/null,
    a session of its own."""
    return subprocess.run([bin_file(args[0]), *args[1:]], stdin=subprocess.DEVNULL,
                          capture_output=True, start_new_session=True, timeout=DEADLINE_S)


class Pane:
    """A tmux server of its own with one 80x25 pane running a plain bash.

    The shell runs without line editing, so the terminal stays in canonical
    mode while bash waits and leaves it only when a program takes it.
    """

    counter = 0

    def __init__(self):
        Pane.counter += 1
        self.sock = f"e2e-{os.getpid()}-{Pane.counter}"
        self.dir = tempfile.mkdtemp(prefix="e2e-pane-")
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
            self.clear()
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

    def clear(self):
        """Clears the screen and waits until only the prompt is left, so that
        no earlier RC= line stays to be read as the next result."""
        self.line("clear")
        self.wait_for(lambda lines: lines == ["$"], "a clear screen")

    def line(self, text):
        self.type(text)
        self.keys("Enter")

    def type(self, text):
        self._tmux("send-keys", "-l", text)

    def keys(self, *names):
        self._tmux("send-keys", *names)

    def raw(self, data: bytes):
        self._tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    def send(self, key):
        """bytes as they are, a list as tmux key names, text as typed."""
        if isinstance(key, bytes):
            self.raw(key)
        elif isinstance(key, list):
            self.keys(*key)
        else:
            self.type(key)

    def screen(self, history=False):
        extra = ["-S", "-"] if history else []
        text = self._tmux("capture-pane", "-p", "-J", *extra)
        lines = [l.rstrip() for l in text.split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        return lines

    def screen_sgr(self):
        """The screen's rows with their colours as SGR sequences."""
        return self._tmux("capture-pane", "-p", "-e", "-N")

    def command(self):
        return self._tmux("display-message", "-p", "#{pane_current_command}").strip()

    def children(self):
        """(pid, name, process group) of each child of the pane's shell, from
        /proc."""
        shell = int(self._tmux("display-message", "-p", "#{pane_pid}").strip())
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            if int(fields[1]) == shell:
                found.append((int(entry), comm, int(fields[2])))
        return found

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

    def wait_reading(self, program):
        """Until `program` runs with the terminal in raw mode and has taken
        every byte sent so far."""
        end = time.monotonic() + DEADLINE_S
        while True:
            if self.command() == program:
                lflag, pending = self._tty_state()
                if not lflag & termios.ICANON and pending == 0:
                    return
            lines = self.screen()
            if any(re.fullmatch(r"RC=\d+", l) for l in lines):
                raise AssertionError(f"{program} has ended; screen:\n" + "\n".join(lines))
            if time.monotonic() > end:
                raise AssertionError(f"{program} never waited for a key; screen:\n" +
                                     "\n".join(self.screen()))
            time.sleep(0.05)

    def wait_signal_taken(self, pid, signo, at_least_s=0.2):
        """Until `signo` is no longer pending for process `pid` (all its
        threads) and `at_least_s` has passed: two signals sent closer are
        one to the program."""
        gap_end = time.monotonic() + at_least_s
        end = time.monotonic() + DEADLINE_S
        bit = 1 << (signo - 1)
        while True:
            pending = 0
            try:
                for task in os.listdir(f"/proc/{pid}/task"):
                    with open(f"/proc/{pid}/task/{task}/status") as f:
                        for l in f:
                            if l.startswith(("SigPnd:", "ShdPnd:")):
                                pending |= int(l.split()[1], 16)
            except FileNotFoundError:
                return
            if not pending & bit and time.monotonic() >= gap_end:
                return
            if time.monotonic() > end:
                raise AssertionError(f"signal {signo} still pending for {pid}")
            time.sleep(0.02)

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


class PaneTestCase(unittest.TestCase):
    def pane(self):
        p = Pane()
        self.addCleanup(p.close)
        return p

    def assert_keys_ignored(self, p, program, keys):
        """Each key sent, taken, and `program` still running a while later."""
        for key in keys:
            p.send(key)
            p.wait_reading(program)
            time.sleep(0.3)
            self.assertEqual(p.command(), program, f"ended on {key!r}")


class PcrunTestCase(unittest.TestCase):
    """bin/pcrun in a folder of its own, which its snapshots go to."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-pcrun-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def pcrun(self, *args):
        r = subprocess.run([bin_file("pcrun"), *args], capture_output=True, timeout=DEADLINE_S,
                           cwd=self.dir)
        return r.returncode

    def path(self, name):
        return os.path.join(self.dir, name)

    def copy_demo(self, *names):
        """The built demo's files (all, or those named) into the folder."""
        demo = os.path.join(BIN, os.pardir, "demo")
        for name in names or os.listdir(demo):
            shutil.copy(os.path.join(demo, name), self.dir)

    def text(self, name):
        """The 25 rows of a text snapshot, blanks at the end taken off, and
        its cursor line."""
        with open(self.path(name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.assertEqual(len(lines), 27, "25 rows, the cursor line, the end")
        self.assertTrue(all(len(l) == 80 for l in lines[:25]))
        return [l.rstrip() for l in lines[:25]], lines[25]

    def cells(self, name):
        """cell(x, y) of a cell snapshot: (character, attribute)."""
        with open(self.path(name)) as f:
            rows = [l.split() for l in f.read().split("\n")[:25]]
        return lambda x, y: (int(rows[y][x][:2], 16), int(rows[y][x][2:], 16))


def main(doc):
    global BIN
    if len(sys.argv) < 2:
        sys.exit(doc.strip())
    BIN = os.path.abspath(sys.argv[1])
    if shutil.which("tmux") is None:
        sys.exit("tmux is missing; the set-up script installs it")
    unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)
