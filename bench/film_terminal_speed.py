#!/usr/bin/python3
"""A film without delays, 100 MB of full-screen pictures, played by
bin/vsplay on a pseudo terminal whose reader takes all it is sent, against
the same film under bin/pcrun in virtual time. Both are given net of a
one-picture film's run (start-up and the end). Prints the medians of
interleaved runs and terminal / virtual.

Usage: film_terminal_speed.py BIN_DIR [RUNS] [MB]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_film_host import record, run_on_pty


def screen(i):
    """A forward text record that fills the screen: one letter, one colour."""
    return record(bytes([0x00, 0, 0, 0x10 + i % 7]) + bytes([0x41 + i % 26]) * 2000)


def write_films(work, mb):
    pictures = b"".join(screen(i) for i in range(26 * 7))
    with open(os.path.join(work, "BIG.VSF"), "wb") as f:
        for _ in range((mb << 20) // len(pictures) + 1):
            f.write(pictures)
    with open(os.path.join(work, "SMALL.VSF"), "wb") as f:
        f.write(screen(0))


def virtual(bin_dir, work, name):
    start = time.monotonic()
    subprocess.run([os.path.join(bin_dir, "pcrun"), "--drive", f"D={work}", "--", "vsplay",
                    f"D:\\{name}.VSF"], check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def terminal(bin_dir, work, name):
    """Until it has ended and the last of its output has been read."""
    start = time.monotonic()
    _, _, code = run_on_pty([os.path.join(bin_dir, "vsplay"), f"{name}.VSF"], work)
    if code != 0:
        sys.exit(f"vsplay {name}.VSF ended with {code}")
    return time.monotonic() - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    mb = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    work = tempfile.mkdtemp(prefix="bench-film-speed-")
    try:
        write_films(work, mb)
        times = {(how, name): [] for how in ("terminal", "virtual") for name in ("BIG", "SMALL")}
        for _ in range(runs):
            for name in ("SMALL", "BIG"):
                times[("virtual", name)].append(virtual(bin_dir, work, name))
                times[("terminal", name)].append(terminal(bin_dir, work, name))
        net = {}
        for how in ("terminal", "virtual"):
            big = statistics.median(times[(how, "BIG")])
            small = statistics.median(times[(how, "SMALL")])
            net[how] = big - small
            print(f"{how:8}: {mb} MB film {big:.3f} s, one picture {small:.3f} s, "
                  f"net {net[how]:.3f} s (medians of {runs})")
        print(f"terminal / virtual: {net['terminal'] / net['virtual']:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
