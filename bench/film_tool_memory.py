#!/usr/bin/python3
"""The film tool's memory against the player's on one film of 1 GB:
peak resident memory (/usr/bin/time -f %M) of `vsf check`, `vsf dump`
(its standard output /dev/null), `vsf cut` (from its tenth second to its end, so that
nearly all of it is written again), `vsf cat` (the film twice) and
`vsf export` to a PNG, against `pcrun -- vsplay` on the same film,
stopped with Esc at once. Prints each figure, its ratio to vsplay's and
whether it stays within 16 MB.

Usage: film_tool_memory.py BIN_DIR [MB]
"""
import os
import shutil
import subprocess
import sys
import tempfile

from bench_film_host import delay, text

LIMIT_KB = 16 * 1024


def write_film(path, mb):
    """Full-screen pictures forward and the way back, with a delay of one
    unit after every fiftieth, so that export plays it in virtual time
    without a long wait in between."""
    pair = lambda i: (text(0, 0, 0x10 + i % 7, bytes([0x41 + i % 26]) * 2000) +
                      text(0, 0, 0x07, b"\xb0" * 2000, backward=True))
    block = b"".join(pair(i) for i in range(50)) + delay(1)
    with open(path, "wb") as f:
        for _ in range((mb << 20) // len(block) + 1):
            f.write(block)


def peak_kb(cmd, cwd):
    """Peak resident memory of `cmd` in KB, and its exit status."""
    out = tempfile.NamedTemporaryFile(mode="r", suffix=".time")
    r = subprocess.run(["/usr/bin/time", "-o", out.name, "-f", "%M", *cmd], cwd=cwd,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    lines = [line for line in out.read().splitlines() if line.strip().isdigit()]
    if not lines:
        sys.exit(f"{' '.join(cmd)}: no figure ({r.stderr.decode(errors='replace').strip()})")
    return int(lines[-1]), r.returncode


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    mb = int(sys.argv[2]) if len(sys.argv) > 2 else 1024
    vsf, pcrun = os.path.join(bin_dir, "vsf"), os.path.join(bin_dir, "pcrun")
    work = tempfile.mkdtemp(prefix="bench-vsf-memory-")
    try:
        film = os.path.join(work, "BIG.VSF")
        write_film(film, mb)
        size = os.path.getsize(film)
        player, code = peak_kb([pcrun, "--drive", f"D={work}", "--keys", "Esc@100", "--",
                                "vsplay", "D:\\BIG.VSF"], work)
        print(f"film of {size / (1 << 20):.0f} MB; vsplay under pcrun: {player / 1024:.1f} MB"
              f" (exit {code})")
        runs = [
            ("check", [vsf, "check", film]),
            ("dump", [vsf, "dump", film]),
            ("cut", [vsf, "cut", film, os.path.join(work, "CUT.VSF"), "--from", "10"]),
            ("cat", [vsf, "cat", film, film, os.path.join(work, "CAT.VSF")]),
            ("export png", [vsf, "export", film, os.path.join(work, "END.PNG")]),
        ]
        worst = 0
        for name, cmd in runs:
            kb, code = peak_kb(cmd, work)
            if code != 0:
                sys.exit(f"vsf {name} ended with {code}")
            worst = max(worst, kb)
            print(f"  vsf {name:11} {kb / 1024:7.1f} MB  / vsplay {kb / player:5.2f}  "
                  f"{'<=' if kb <= LIMIT_KB else '>'} 16 MB")
            for out in ("CUT.VSF", "CAT.VSF"):
                if os.path.exists(os.path.join(work, out)):
                    os.remove(os.path.join(work, out))
        print(f"worst {worst / 1024:.1f} MB: {'within' if worst <= LIMIT_KB else 'over'} 16 MB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
