#!/usr/bin/python3
"""The programs meeting the terminal in a tmux pane: its size, job control,
keys typed ahead for the next program, and the way out by Ctrl-C.

Usage: test_terminal.py BIN_DIR [unittest arguments]
"""
import os
import shutil
import signal
import tempfile
import termios
import time

import harness

TITLE = "║          Willkommen zur Filmvorführung           ║"
PROMPT = " Weiter mit der Leertaste ..."
NOTICE = "Please enlarge the terminal to 80x25 (now 80x24). Any key: go on anyway"


def demo_dir():
    return os.path.join(os.path.dirname(harness.BIN), "demo")


class TerminalTest(harness.PaneTestCase):
    def pane(self, cols=80, rows=25):
        p = super().pane()
        if (cols, rows) != (80, 25):
            self.resize(p, cols, rows)
        p.line(f"cd {demo_dir()}")
        p.clear()
        return p

    def resize(self, p, cols, rows):
        p._tmux("resize-window", "-x", str(cols), "-y", str(rows))
        p.wait_for(lambda ls: self.size(p) == (cols, rows), f"a {cols}x{rows} pane")

    def size(self, p):
        w, h = p._tmux("display-message", "-p", "#{pane_width} #{pane_height}").split()
        return int(w), int(h)

    def cursor(self, p):
        flag, x, y = p._tmux("display-message", "-p",
                             "#{cursor_flag} #{cursor_x} #{cursor_y}").split()
        return flag == "1", int(x), int(y)

    def program_pid(self, p, name):
        """The pane's shell's child called `name`."""
        pids = [pid for pid, comm, _ in p.children() if comm == name]
        self.assertEqual(len(pids), 1, f"children of the shell called {name}")
        return pids[0]

    def test_too_small_holds_the_film_until_the_terminal_is_large_enough(self):
        p = self.pane(80, 24)
        p.line("t $B/vsplay DEMO")
        p.wait_for(lambda ls: NOTICE in ls, "the notice")
        # The film stands still meanwhile: its pause point is five seconds in.
        time.sleep(5.5)
        lines = p.screen()
        self.assertIn(NOTICE, lines)
        self.assertNotIn(PROMPT, lines)
        self.resize(p, 80, 25)
        p.wait_for(lambda ls: any(l.endswith(TITLE) for l in ls), "the title")
        self.assertNotIn(PROMPT, p.screen(), "the film had moved on while held")
        p.wait_for(lambda ls: PROMPT in ls, "the pause point")
        p.wait_reading("vsplay")
        p.keys("F10")
        rc, same, lines = p.result()
        self.assertEqual(rc, 0, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")

    def test_centred_in_a_larger_terminal(self):
        p = self.pane(120, 40)
        p.line("t $B/vsplay DEMO")
        lines = p.wait_for(lambda ls: PROMPT in [l[20:] for l in ls], "the pause point")
        # The title's row 4 of the screen, at column 20 and row 7.
        self.assertEqual(lines[11], " " * 34 + TITLE, "\n".join(lines))
        self.assertEqual(lines[7 + 24], " " * 20 + PROMPT)
        self.assertEqual(self.cursor(p), (True, 20 + 30, 7 + 24))
        p.wait_reading("vsplay")
        p.keys("Escape")
        rc, same, lines = p.result()
        self.assertEqual(rc, 0)
        self.assertTrue(same, "terminal modes changed")
        # The film ends on a cleared screen: the shell goes on at its top.
        self.assertEqual(lines[7], "TTY=same", "\n".join(lines))

    def test_stopped_gives_the_terminal_back_and_fg_repaints(self):
        p = self.pane()
        p.line("$B/vsplay DEMO")
        p.wait_for(lambda ls: any(l.endswith(TITLE) for l in ls), "the title")
        os.kill(self.program_pid(p, "vsplay"), signal.SIGTSTP)
        p.wait_for(lambda ls: any("Stopped" in l for l in ls), "the job stopped")
        self.assertTrue(self.cursor(p)[0], "the cursor is shown")
        lflag, _ = p._tty_state()
        self.assertTrue(lflag & termios.ICANON, "raw mode left on")
        # The shell's lines in the terminal's own colours.
        styled = p._tmux("capture-pane", "-p", "-e").split("\n")
        shell_lines = [l for l in styled if "Stopped" in l or l.startswith("$")]
        defaults = ("\x1b[39m", "\x1b[49m", "\x1b[0m")
        for l in shell_lines:
            for d in defaults:
                l = l.replace(d, "")
            self.assertNotIn("\x1b[", l, styled)
        self.assertEqual(len(shell_lines), 2, styled)
        self.assertEqual(self.fg_to_the_end(p, ask_rc=True), 0)

    def test_a_scripts_stop_and_fg_reach_the_program(self):
        p = self.pane()
        p.line("dash -c '$B/vsplay DEMO; echo RC=$?'")
        p.wait_for(lambda ls: any(l.endswith(TITLE) for l in ls), "the title")
        groups = [group for _, _, group in p.children()]
        self.assertEqual(len(groups), 1, "children of the shell")
        os.killpg(groups[0], signal.SIGTSTP)
        p.wait_for(lambda ls: any("Stopped" in l for l in ls), "the job stopped")
        self.assertTrue(p._tty_state()[0] & termios.ICANON, "raw mode left on")
        self.assertEqual(self.fg_to_the_end(p), 0)

    def fg_to_the_end(self, p, ask_rc=False):
        """fg, the film repainted and playing on, F10: the exit code (which
        the shell is asked for with `ask_rc`)."""
        p.clear()
        p.line("fg")
        p.wait_for(lambda ls: any(l.endswith(TITLE) for l in ls), "the title again")
        p.wait_for(lambda ls: PROMPT in ls, "the film playing on")
        p.wait_reading("vsplay")
        p.keys("F10")
        if ask_rc:
            p.wait_for(lambda ls: ls and ls[-1] == "$", "the prompt")
            p.line("echo RC=$?")
        rc, _, _ = p.result()
        return rc

    def test_keys_typed_during_the_last_pause_go_to_the_next_program(self):
        p = self.pane()
        work = p.dir
        open(os.path.join(work, "EMPTY.VSF"), "wb").close()
        p.line(f"cd {work}")
        p.line("$B/vsplay EMPTY; t $B/waehle JN")
        end = time.monotonic() + harness.DEADLINE_S
        while not (p.command() == "vsplay" and not p._tty_state()[0] & termios.ICANON):
            self.assertLess(time.monotonic(), end, "vsplay never took the terminal")
            time.sleep(0.02)
        p.type("j")
        self.assertEqual(p.command(), "vsplay", "typed too late to show anything")
        rc, same, lines = p.result()
        self.assertEqual(rc, 1, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")

    def test_the_shell_goes_on_where_the_pcs_prompt_would(self):
        """At the PC's cursor, or on the row after it, where the screen below
        is blank: nothing scrolls off that need not."""
        lines = [f"Zeile {n}" for n in range(1, 26)]
        tmp = tempfile.mkdtemp(prefix="e2e-voll-")
        self.addCleanup(shutil.rmtree, tmp)
        with open(os.path.join(tmp, "VOLL.BAT"), "wb") as f:
            f.write(b"@ECHO OFF\r\nCLS\r\n" +
                    b"".join(b"ECHO " + l.encode() + b"\r\n" for l in lines))
        cases = [
            # the closing line of the demo's batch file, the cursor below it;
            # the answer N is the last exit code
            ("stapel VORTRAG.BAT", 2, [("Zum Weitermachen", " "), (TITLE, "Escape"),
                                    ("Möchten Sie die Bilder sehen?", "n")],
             ["Ende der Vorführung. Vielen Dank!"]),
            # 25 lines, scrolled once by the PC: the cursor on the blank last row
            (f"stapel {tmp}/VOLL.BAT", 0, [], lines[1:]),
            # the show's last screen, cleared for text: the shell starts at the top
            ("diaschau SHOW.TXT", 0, [(None, "F10")], []),
        ]
        for command, rc, keys, kept in cases:
            with self.subTest(command):
                p = self.pane()
                # The exit code where the shell goes on, then a wait that
                # prints nothing: the screen stays as the program left it.
                p.line(f"DISPLAY= WAYLAND_DISPLAY= $B/{command}; printf RC=$?; read")
                for seen, key in keys:
                    if seen:
                        p.wait_for(lambda ls: any(seen in l for l in ls), repr(seen))
                    p.wait_reading(command.split()[0])
                    p.keys(key)
                shown = p.wait_for(lambda ls: any(l.startswith("RC=") for l in ls), "the end")
                self.assertEqual(shown[:len(kept)], kept, "\n".join(shown))
                self.assertEqual(harness.row_of(shown, f"RC={rc}"), len(kept), "\n".join(shown))

    def test_a_second_ctrl_c_ends_any_program(self):
        p = self.pane()
        p.line("s=$(stty -g)")
        p.line("$B/vsplay DEMO")
        p.wait_for(lambda ls: any(l.endswith(TITLE) for l in ls), "the title")
        # One is the PC's Ctrl-Break, which the player ignores.
        p.keys("C-c")
        time.sleep(1.2)
        self.assertEqual(p.command(), "vsplay")
        # Two within a second, each its own SIGINT: on a loaded machine two
        # sent back to back can reach the program as one.
        pid = self.program_pid(p, "vsplay")
        p.keys("C-c")
        p.wait_signal_taken(pid, signal.SIGINT)
        p.keys("C-c")
        p.wait_for(lambda ls: ls and ls[-1] == "$", "the prompt")
        p.line('r=$?; [ "$s" = "$(stty -g)" ] && echo TTY=same || echo TTY=changed; echo RC=$r')
        rc, same, lines = p.result()
        self.assertEqual(rc, 130, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")
        self.assertTrue(self.cursor(p)[0], "the cursor is shown")


if __name__ == "__main__":
    harness.main(__doc__)
