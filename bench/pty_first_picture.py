#!/usr/bin/python3
"""Start to first picture in a pseudo-terminal that answers nothing
(TERM=xterm, 80x25): bin/diaschau on the demo show against the chafa
command drawing the same picture (as PNG) in block symbols at the size
diaschau gives it, RUNS times in turn. diaschau asks the terminal what it
has and waits for answers that never come; the time runs from just before
the program starts to the moment 3000 bytes are in (the picture is larger
in either, the queries far smaller). Prints the medians and the ratio.

Usage: pty_first_picture.py BIN_DIR [RUNS]
"""
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

DEADLINE_S = 10.0


def first_picture_ms(argv, cwd, enough):
    """ms until `enough` bytes came out of the program, the pty never
    answering."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("TMUX") and k not in ("COLORTERM", "DISPLAY", "WAYLAND_DISPLAY",
                                                     "SSH_CONNECTION", "SSH_TTY", "FARBTIEFE")}
    env.update(TERM="xterm", LANG="C.UTF-8")
    start = time.monotonic()
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True,
                            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    got = 0
    end = start + DEADLINE_S
    while got < enough and time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        got += len(data)
    took = (time.monotonic() - start) * 1000
    proc.kill()
    proc.wait()
    os.close(master)
    if got < enough:
        raise RuntimeError(f"{argv[0]} wrote {got} of {enough} bytes")
    return took


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    if shutil.which("chafa") is None:
        sys.exit("the chafa command is missing")
    work = tempfile.mkdtemp(prefix="bench-pty-picture-")
    try:
        demo = os.path.join(bin_dir, os.pardir, "demo")
        for name in os.listdir(demo):
            shutil.copy(os.path.join(demo, name), work)
        subprocess.run([os.path.join(bin_dir, "pcrun"), "--snapshot", "500:titel.png",
                        "--keys", "F10@1000", "--timeout", "3000", "--", "diaschau", "show.txt"],
                       cwd=work, check=True, capture_output=True)
        # The 4:3 box diaschau gives symbols at 80x25.
        chafa = ["chafa", "-f", "symbols", "-s", "67x25", "--stretch", "titel.png"]
        enough = 3000
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(first_picture_ms([os.path.join(bin_dir, "diaschau"), "show.txt"], work,
                                         enough))
            theirs.append(first_picture_ms(chafa, work, enough))
        o, t = statistics.median(ours), statistics.median(theirs)
        print(f"first picture in a silent pty, median of {runs}:")
        print(f"  diaschau {o:7.1f} ms")
        print(f"  chafa    {t:7.1f} ms")
        print(f"  ratio    {o / t:7.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
