#!/usr/bin/python3
"""The film tool against asciinema, measured in the same run:

- recording overhead: a command printing 10 MB, run bare, through
  `vsf rec` and through `asciinema rec`; the ratio of the two recorders;
- export speed: the demo film to a GIF and to a cast (virtual time, so the
  film's own length does not count);
- size: a film against the cast of the same session (the cast imported).

Usage: bench_film_tools.py BIN_DIR [ROUNDS]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TEN_MB = "yes 'Zeile mit \033[1;33mFarbe\033[0m und Text, immer wieder' | head -c 10000000"
SESSION = ("for i in 1 2 3 4 5 6 7 8; do ls -l --color=always /usr/bin | head -40; "
           "printf '\\033[2J\\033[H'; top -b -n 1 | head -20; sleep 0.1; done")


def best_time(cmd, rounds):
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    vsf = os.path.join(bin_dir, "vsf")
    demo = os.path.join(bin_dir, "..", "demo", "DEMO.VSF")
    if not shutil.which("asciinema"):
        sys.exit("asciinema is missing (scripts/setup.sh installs it)")
    tmp = tempfile.mkdtemp(prefix="bench-vsf-")
    try:
        film, cast = os.path.join(tmp, "TEN.VSF"), os.path.join(tmp, "ten.cast")
        bare = best_time(["sh", "-c", TEN_MB], rounds)
        rec = best_time([vsf, "rec", film, "--", "sh", "-c", TEN_MB], rounds)
        ascii_rec = best_time(["asciinema", "rec", "--overwrite", "-q", "--cols", "80",
                               "--rows", "25", "-c", "sh -c \"" + TEN_MB.replace('"', '\\"') + "\"",
                               cast], rounds)
        print("recording 10 MB of output (best of %d):" % rounds)
        print("  bare command       %7.3f s" % bare)
        print("  vsf rec            %7.3f s  film %9d bytes" % (rec, os.path.getsize(film)))
        print("  asciinema rec      %7.3f s  cast %9d bytes" % (ascii_rec, os.path.getsize(cast)))
        print("  vsf rec / asciinema rec  %.2f" % (rec / ascii_rec))

        gif, out_cast = os.path.join(tmp, "demo.gif"), os.path.join(tmp, "demo.cast")
        t_gif = best_time([vsf, "export", demo, gif], rounds)
        t_cast = best_time([vsf, "export", demo, out_cast], rounds)
        with open(out_cast) as f:
            length = float(f.readlines()[-1].split(",")[0][1:])
        print("exporting the demo film (%.1f s long, best of %d):" % (length, rounds))
        print("  to GIF   %7.1f ms  %8d bytes  %5.0fx real time" %
              (t_gif * 1000, os.path.getsize(gif), length / t_gif))
        print("  to cast  %7.1f ms  %8d bytes  %5.0fx real time" %
              (t_cast * 1000, os.path.getsize(out_cast), length / t_cast))

        session_cast, session_film = os.path.join(tmp, "s.cast"), os.path.join(tmp, "S.VSF")
        subprocess.run(["asciinema", "rec", "--overwrite", "-q", "--cols", "80", "--rows", "25",
                        "-c", "sh -c \"" + SESSION + "\"", session_cast],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        subprocess.run([vsf, "import", session_cast, session_film], check=True)
        c, f = os.path.getsize(session_cast), os.path.getsize(session_film)
        print("one session, as asciinema recorded it and imported:")
        print("  cast %d bytes, film %d bytes (both ways), film / cast %.2f" % (c, f, f / c))
    finally:
        shutil.rmtree(tmp)


main()
