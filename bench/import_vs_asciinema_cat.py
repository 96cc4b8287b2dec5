#!/usr/bin/python3
"""`vsf import` of a 50 MB cast against `asciinema cat` of the same cast,
measured interleaved in one run; prints the medians and their ratio.

asciinema cat only decodes the events and writes their text, with no
terminal behind it: the floor for reading a cast. The cast is a fast
scrolling listing (long coloured `ls -l`-like lines, a few thousand bytes
an event, 2 ms apart) with a full-screen redraw (cleared screen, 25
positioned lines, like `top`) every 200 events.

Usage: import_vs_asciinema_cat.py BIN_DIR [ROUNDS] [MEGABYTES]
"""
import fcntl
import json
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time


def listing_line(i):
    return ("-rwxr-xr-x 1 root root %8d Jan %2d 12:%02d \033[01;32mprogramm-%06d\033[0m"
            " \033[33m->\033[0m /usr/lib/x86_64-linux-gnu/bibliothek-%d.so\r\n"
            % (i * 37 % 99999991, i % 28 + 1, i % 60, i, i % 97))


def redraw(i):
    rows = ["\033[2J\033[H\033[7m top - 12:%02d:%02d up 1 day, load average: 0.%02d \033[K\033[0m"
            % (i % 60, i * 7 % 60, i % 100)]
    for r in range(2, 26):
        rows.append("\033[%d;1H%5d nutzer    20   0 %7d %6d S  %4.1f  0.%d   0:%02d.%02d prozess-%d"
                    % (r, 1000 + r * i % 9000, i * r % 999999, r * 1111, (i + r) % 100 / 10,
                       r % 10, i % 60, r, r))
    return "".join(rows)


def make_cast(path, megabytes):
    size, i, t, event = 0, 0, 0.0, 0
    with open(path, "w") as f:
        f.write(json.dumps({"version": 2, "width": 80, "height": 25, "timestamp": 0}) + "\n")
        while size < megabytes * 1000000:
            if event % 200 == 199:
                text = redraw(event)
            else:
                text = "".join(listing_line(i + k) for k in range(30))
                i += 30
            t += 0.002
            line = json.dumps([round(t, 6), "o", text]) + "\n"
            f.write(line)
            size += len(line)
            event += 1


def timed(cmd):
    """Runs with a terminal of its own (asciinema cat opens /dev/tty) and its
    output thrown away."""
    master, slave = pty.openpty()
    try:
        start = time.perf_counter()
        subprocess.run(cmd, stdin=slave, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, start_new_session=True,
                       preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        return time.perf_counter() - start
    finally:
        os.close(slave)
        os.close(master)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    megabytes = int(sys.argv[3]) if len(sys.argv) > 3 else 50
    vsf = os.path.join(bin_dir, "vsf")
    if not shutil.which("asciinema"):
        sys.exit("asciinema is missing (scripts/setup.sh installs it)")
    tmp = tempfile.mkdtemp(prefix="bench-import-")
    try:
        cast, film = os.path.join(tmp, "big.cast"), os.path.join(tmp, "BIG.VSF")
        make_cast(cast, megabytes)
        ours, peer = [], []
        for _ in range(rounds):
            ours.append(timed([vsf, "import", cast, film]))
            peer.append(timed(["asciinema", "cat", cast]))
        a, b = statistics.median(ours), statistics.median(peer)
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
        print("a %.0f MB cast (%d bytes), medians of %d interleaved runs, load %s:"
              % (megabytes, os.path.getsize(cast), rounds, load))
        print("  vsf import      %7.3f s  film %d bytes" % (a, os.path.getsize(film)))
        print("  asciinema cat   %7.3f s" % b)
        print("  import / cat    %7.2f  (goal: at most 3)" % (a / b))
    finally:
        shutil.rmtree(tmp)


main()
