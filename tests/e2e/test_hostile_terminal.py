"""diaschau on a pseudo-terminal played by the test as a hostile terminal:
it names sixel graphics and answers the size queries (and the kernel's
window size) with numbers up to 65535. The show must end normally on F10,
its terminal modes as they were.

Usage: test_hostile_terminal.py BIN_DIR
"""
import fcntl
import os
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SIXEL_DA1 = b"\x1b[?62;4c"
KITTY_OK = b"\x1b_Gi=31;OK\x1b\\"
F10 = b"\x1b[21~"


def winsize(fd, cols, rows, xpixel=0, ypixel=0):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, xpixel, ypixel))


class HostileTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="e2e-hostile-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        demo = os.path.join(harness.BIN, os.pardir, "demo")
        for name in os.listdir(demo):
            shutil.copy(os.path.join(demo, name), self.dir)
        # Each picture longer than the test waits: only F10 ends the show in
        # time, also when it comes while a picture still goes out.
        with open(os.path.join(self.dir, "show.txt"), "w") as f:
            f.write("TITEL.PCX 600\nFARBEN.PCX 600\n")

    def run_show(self, answers, size=(80, 25, 0, 0)):
        """diaschau answered with `answers` after its queries, ended by F10
        once a picture went out: its wait status, whether its modes came
        back, and what it wrote."""
        master, slave = os.openpty()
        winsize(slave, *size)
        before = termios.tcgetattr(slave)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("TMUX") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(TERM="xterm", LANG="C.UTF-8")
        env.pop("COLORTERM", None)
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.chdir(self.dir)
                os.execve(harness.bin_file("diaschau"), ["diaschau", "show.txt"], env)
            finally:
                os._exit(127)
        got = b""
        answered = ended = False
        deadline = time.monotonic() + harness.DEADLINE_S
        status = None
        while time.monotonic() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    got += os.read(master, 65536)
                except OSError:
                    pass
            if not answered and b"\x1b[c" in got:
                os.write(master, answers)
                answered = True
                mark = len(got)
            # The first picture drawn, in whatever form: then the key.
            if answered and not ended and len(got) > mark + 200:
                os.write(master, F10)
                ended = True
        else:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            self.fail(f"diaschau did not end; answered={answered}")
        after = termios.tcgetattr(slave)
        os.close(master)
        os.close(slave)
        return status, before == after, got

    def test_any_size_up_to_65535_ends_the_show_normally(self):
        cases = [
            (b"\x1b[6;2000;2000t\x1b[4;0;0t" + SIXEL_DA1, (80, 25, 0, 0)),
            (b"\x1b[4;60000;60000t" + SIXEL_DA1, (80, 25, 0, 0)),
            (b"\x1b[6;65535;65535t\x1b[4;65535;65535t" + SIXEL_DA1, (80, 25, 0, 0)),
            (b"\x1b[6;0;0t\x1b[4;1;1t" + SIXEL_DA1, (80, 25, 0, 0)),
            (b"\x1b[6;65535;1t" + KITTY_OK + SIXEL_DA1, (80, 25, 0, 0)),
            (b"\x1b[6;999999999999;7t" + SIXEL_DA1, (80, 25, 0, 0)),
            # The kernel's window size from the same terminal.
            (SIXEL_DA1, (80, 25, 65535, 65535)),
            (SIXEL_DA1, (65535, 65535, 0, 0)),
            (b"\x1b[?62c", (65535, 65535, 65535, 65535)),
        ]
        for answers, size in cases:
            with self.subTest(answers=answers, size=size):
                status, modes_same, got = self.run_show(answers, size)
                self.assertTrue(os.WIFEXITED(status),
                                f"killed by signal {os.WTERMSIG(status)}"
                                if os.WIFSIGNALED(status) else status)
                self.assertEqual(os.WEXITSTATUS(status), 0, got[-300:])
                self.assertTrue(modes_same)
                # A sixel image, if one went out, fits what a terminal can show.
                for w, h in re.findall(rb'"1;1;(\d+);(\d+)', got):
                    self.assertLessEqual(max(int(w), int(h)), 4096)


if __name__ == "__main__":
    harness.main(__doc__)
