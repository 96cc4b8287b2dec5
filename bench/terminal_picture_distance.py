#!/usr/bin/python3
"""The picture distance in real terminals: the drawings that
bench_picture_distance --keep DIR wrote (ours, chafa's and timg's, in each
colour depth) shown one after the other in a terminal on an X server of its
own (Xvfb), 80x25, and the first demo picture as bin/diaschau shows it there
itself, under TERM=xterm (the colour depth it proves by asking). Each
screenshot's picture box is compared with the picture scaled to the same box,
both seen through boxes of half a cell: the mean difference of the colour
channels, 0-255, lower is closer. Prints a table with ours over timg's.

Usage: terminal_picture_distance.py BIN_DIR DIR [TERMINAL...]
TERMINAL: xterm (Debian's default resources) or urxvt; both by default.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, os.pardir, "tests", "e2e", "window")]
from x_display import DEADLINE_S, Display  # noqa: E402

COLS, ROWS = 80, 25
BOX_COLS = 67  # the 4:3 box of block symbols at 80x25
SETTLE_S = 0.6  # for the terminal to draw what it was sent

TERMINALS = {
    # TERM as the terminal sets it, its command line without a border, the
    # colour depths shown in it (urxvt is a 256-colour terminal, and at times
    # ends on 24-bit colours).
    "xterm": ("xterm", ["xterm", "-b", "0"], ("24-bit", "256", "16", "8")),
    "urxvt": ("rxvt-unicode-256color", ["urxvt", "-b", "0", "+sb"], ("256", "16", "8")),
}


def distance(shot, picture):
    """Mean channel difference through half-cell boxes."""
    grid = (BOX_COLS, ROWS * 2)
    a = shot.convert("RGB").resize(grid, Image.BOX)
    b = picture.convert("RGB").resize(grid, Image.BOX)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


class Terminal:
    def __init__(self, display, name, command, title):
        self.display = display
        self.title = title
        env = dict(os.environ, DISPLAY=display.name)
        for var in ("COLORTERM", "TMUX", "WAYLAND_DISPLAY", "FARBTIEFE"):
            env.pop(var, None)
        self.proc = subprocess.Popen(
            [*TERMINALS[name][1], "-geometry", f"{COLS}x{ROWS}+0+0", "-title", title, "-e",
             *command], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wid = display.wait_window(title)
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end and self.display.geometry(self.wid)[2] < COLS:
            time.sleep(0.05)

    def box(self, col):
        """The picture box, `col` cells from the left, in a screenshot."""
        x, y, w, h = self.display.geometry(self.wid)
        cw, ch = w // COLS, h // ROWS
        left = x + col * cw
        return self.display.screenshot().crop((left, y, left + BOX_COLS * cw, y + ROWS * ch))

    def close(self):
        self.proc.kill()
        self.proc.wait()


def shown_files(display, name, keep, pictures):
    """Distances of the kept drawings, shown by `cat` in the terminal."""
    fifo = os.path.join(keep, "next")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    loop = ("stty -echo; printf '\\033[?25l'; while read f; do printf '\\033[H\\033[2J'; "
            "cat \"$f\"; done < " + fifo)
    term = Terminal(display, name, ["sh", "-c", loop], f"distance-{name}")
    found = {}
    # Open for the whole run: the loop reads until it is closed.
    names = open(fifo, "w")
    try:
        for picture in pictures:
            for f in sorted(os.listdir(keep)):
                if not (f.startswith(picture + "-") and f.endswith(".ans")):
                    continue
                depth, who = f[len(picture) + 1:-4].rsplit("-", 1)
                if depth not in TERMINALS[name][2]:
                    continue
                names.write(os.path.join(keep, f) + "\n")
                names.flush()
                time.sleep(SETTLE_S)
                if term.proc.poll() is not None:
                    raise RuntimeError(f"{name} ended at {f}")
                shot = term.box((COLS - BOX_COLS) // 2 if who == "ours" else 0)
                ref = Image.open(os.path.join(keep, picture + ".png"))
                found[(picture, depth, who)] = distance(shot, ref)
    finally:
        names.close()
        term.close()
        os.unlink(fifo)
    return found


def diaschau_first_picture(display, name, bin_dir):
    """The first demo picture as diaschau shows it in the terminal by
    itself, TERM as the terminal sets it."""
    work = tempfile.mkdtemp(prefix="bench-term-distance-")
    try:
        demo = os.path.join(bin_dir, os.pardir, "demo")
        for f in os.listdir(demo):
            shutil.copy(os.path.join(demo, f), work)
        subprocess.run([os.path.join(bin_dir, "pcrun"), "--snapshot", "500:ref.png", "--keys",
                        "F10@1000", "--timeout", "3000", "--", "diaschau", "show.txt"],
                       cwd=work, check=True, capture_output=True)
        ref = Image.open(os.path.join(work, "ref.png")).resize((640, 480), Image.NEAREST)
        term = Terminal(display, name, ["sh", "-c", f"cd {work} && exec env -u DISPLAY "
                                                    f"{bin_dir}/diaschau show.txt"],
                        f"diaschau-{name}")
        try:
            time.sleep(1.5)  # the show's first picture stands for 4 s
            return distance(term.box((COLS - BOX_COLS) // 2), ref)
        finally:
            term.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    bin_dir, keep = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    names = sys.argv[3:] or list(TERMINALS)
    pictures = sorted(f[:-4] for f in os.listdir(keep) if f.endswith(".pcx.png"))
    display = Display()
    try:
        for name in names:
            if shutil.which(TERMINALS[name][1][0]) is None:
                print(f"{name}: not installed")
                continue
            found = shown_files(display, name, keep, pictures)
            print(f"\n{name}: distance to the picture, 0-255, lower is closer")
            print(f"{'picture':13} {'colours':7} {'ours':>7} {'chafa':>7} {'timg':>7} "
                  f"{'ours/timg':>9}")
            for picture in pictures:
                for depth in TERMINALS[name][2]:
                    got = {w: found.get((picture, depth, w)) for w in ("ours", "chafa", "timg")}
                    if all(v is None for v in got.values()):
                        continue
                    cells = [f"{got[w]:7.2f}" if got[w] is not None else "      -"
                             for w in ("ours", "chafa", "timg")]
                    ratio = (f"{got['ours'] / got['timg']:9.2f}" if got["timg"] and got["ours"]
                             else "        -")
                    print(f"{picture:13} {depth:7} {' '.join(cells)} {ratio}")
            print(f"diaschau's own first picture, TERM={TERMINALS[name][0]}: "
                  f"{diaschau_first_picture(display, name, bin_dir):.1f}")
    finally:
        display.close()


if __name__ == "__main__":
    main()
