#!/usr/bin/python3
"""bin/stapel on a real terminal against Debian's dosbox on the same batch
files, in one run: 10,000 lines with and without GOTOs in a folder of 500
files, each timed from start to exit and taken net of the start-up (an empty
batch file), medians of interleaved runs. Prints each time and the ratio
stapel / DOSBox (goal: at most 1.0), and the per-line time at 5,000 lines
against 10,000 (linear: about 1.0).

DOSBox runs headless (SDL's dummy drivers) with a configuration of its own
in a temporary HOME; it is left out, with a note, when it is not installed.

Usage: stapel_vs_dosbox.py BIN_DIR [RUNS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_film_host import run_on_pty  # noqa: E402

FILES = 500


def plain_lines(n):
    """Lines that set, test files of the folder, echo and remark."""
    out = ["@ECHO OFF"]
    for i in range(n - 1):
        kind = i % 4
        if kind == 0:
            out.append(f"SET V={i}")
        elif kind == 1:
            out.append(f"IF EXIST F{i % FILES:04d}.TXT SET W={i}")
        elif kind == 2:
            out.append(f"ECHO Zeile {i}")
        else:
            out.append(f"REM {i}")
    return out


def goto_lines(n):
    """Blocks of five lines, each jumping over a line to its own label."""
    out = ["@ECHO OFF"]
    i = 0
    while len(out) + 5 <= n:
        out += [f"GOTO L{i}", "ECHO nie", f":L{i}", f"ECHO Zeile {i}",
                f"IF EXIST F{i % FILES:04d}.TXT SET W={i}"]
        i += 1
    while len(out) < n:
        out.append("REM")
    return out


def write_batch(path, lines):
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def timed_on_pty(argv, cwd):
    """Seconds from start to exit of argv on a pseudo terminal of its own,
    all it writes read; and its exit status."""
    start = time.monotonic()
    _, _, code = run_on_pty(argv, cwd)
    return time.monotonic() - start, code


class Stapel:
    name = "stapel"

    def __init__(self, bin_dir, work):
        self.exe, self.work = os.path.join(bin_dir, "stapel"), work

    def run(self, bat):
        took, code = timed_on_pty([self.exe, bat], self.work)
        if code != 0:
            sys.exit(f"stapel {bat} ended with {code}")
        return took


class Dosbox:
    name = "DOSBox"

    def __init__(self, work, home):
        self.work, self.home = work, home
        self.exe = shutil.which("dosbox")

    def run(self, bat):
        os.environ.update(HOME=self.home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        # CALL: a batch file started from the command line without it would
        # take the place of the rest, and the closing EXIT would never come.
        argv = [self.exe, "-c", f"mount c {self.work}", "-c", "c:", "-c", f"CALL {bat}",
                "-c", "exit"]
        took, code = timed_on_pty(argv, self.work)
        if code != 0:
            sys.exit(f"dosbox on {bat} ended with {code}")
        return took


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="bench-stapel-")
    home = tempfile.mkdtemp(prefix="bench-stapel-home-")
    try:
        for i in range(FILES):
            with open(os.path.join(work, f"F{i:04d}.TXT"), "wb") as f:
                f.write(b"x\r\n")
        batches = {"EMPTY.BAT": [], "GERADE.BAT": plain_lines(10_000),
                   "SPRUNG.BAT": goto_lines(10_000), "GERADE5.BAT": plain_lines(5_000),
                   "SPRUNG5.BAT": goto_lines(5_000)}
        for name, lines in batches.items():
            write_batch(os.path.join(work, name), lines)
        peers = [Stapel(bin_dir, work)]
        if shutil.which("dosbox"):
            peers.append(Dosbox(work, home))
        else:
            print("dosbox is not installed (apt-get install dosbox): stapel's times alone")
        # A file changed in the last seconds is read afresh each time: the
        # files stand as a user's do when the batch file runs.
        time.sleep(2.5)
        times = {(p.name, b): [] for p in peers for b in batches}
        for _ in range(runs):
            for p in peers:
                for b in batches:
                    times[(p.name, b)].append(p.run(b))
        med = {k: statistics.median(v) for k, v in times.items()}
        print(f"load average {os.getloadavg()[0]:.1f}, {runs} runs each, medians, "
              f"{FILES} files in the folder")
        for p in peers:
            print(f"{p.name}: start-up (empty batch file) {med[(p.name, 'EMPTY.BAT')]:.3f} s")
        for b, what in (("GERADE.BAT", "10,000 lines without GOTO"),
                        ("SPRUNG.BAT", "10,000 lines with GOTOs")):
            net = {p.name: med[(p.name, b)] - med[(p.name, "EMPTY.BAT")] for p in peers}
            line = f"{what}: " + ", ".join(
                f"{p.name} {med[(p.name, b)]:.3f} s (net {net[p.name]:.3f} s)" for p in peers)
            if len(peers) > 1:
                line += f"; ratio stapel/DOSBox {net['stapel'] / max(net['DOSBox'], 1e-6):.2f}"
            print(line)
        for b, half in (("GERADE.BAT", "GERADE5.BAT"), ("SPRUNG.BAT", "SPRUNG5.BAT")):
            full = med[("stapel", b)] - med[("stapel", "EMPTY.BAT")]
            part = med[("stapel", half)] - med[("stapel", "EMPTY.BAT")]
            print(f"stapel {b}: time per line at 10,000 lines / at 5,000 lines "
                  f"{(full / 10_000) / max(part / 5_000, 1e-9):.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
