#!/usr/bin/python3
"""bin/vsplay on a real terminal: the time from start to the first frame,
the peak memory while it plays a 1 MB and a 100 MB film, and its share of
one core while a delay runs in a tmux pane.

Usage: bench_film_host.py BIN_DIR [SECONDS]
"""
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time


def record(payload):
    n = len(payload)
    return struct.pack("<H", n) + payload + struct.pack("<H", n)


def text(col, row, attr, body, backward=False):
    return record(bytes([0x80 if backward else 0x00, col, row, attr]) + body)


def delay(d):
    return record(bytes([0x01]) + struct.pack("<H", d))


def big_film(size):
    """Largest backward records, skipped going forward but read all the
    same, with a forward picture and a short delay every hundredth."""
    skipped = text(0, 0, 7, b"\xb0" * 8184, backward=True)
    shown = text(0, 0, 0x1E, b"%08d" % 0) + delay(1)
    block = skipped * 100 + shown
    return block * (size // len(block) + 1)


def high_water_kb(pid, exe):
    """VmHWM of the process once it runs `exe`, else 0. (The rusage of a
    child counts the memory of the forked copy of this script before its
    exec, so it cannot tell.)"""
    try:
        if os.readlink(f"/proc/{pid}/exe") != exe:
            return 0
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_on_pty(argv, cwd, until=None):
    """Runs argv on a pseudo terminal of its own, taking all it writes.
    Returns (seconds from start to the first output that holds `until`,
    peak resident memory in KB, exit status)."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.execv(argv[0], argv)
    seen, first, peak = b"", None, 0
    while True:
        peak = max(peak, high_water_kb(pid, argv[0]))
        r, _, _ = select.select([fd], [], [], 0.01)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            if first is None and until is not None:
                seen += data
                if until in seen:
                    first = time.monotonic() - start
                    # Any key ends the film's delay, Esc the film.
                    os.write(fd, b"\x1b")
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return first, peak, os.waitstatus_to_exitcode(status)


def vsf_make(bin_dir, text_, path):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text_)
    subprocess.run([os.path.join(bin_dir, "vsf"), "make", f.name, path], check=True)
    os.unlink(f.name)


def first_frame(bin_dir, work):
    vsf_make(bin_dir, 'fwd text 0 0 07 "@FIRST@"\nboth delay 16\n', os.path.join(work, "first.vsf"))
    times = sorted(run_on_pty([os.path.join(bin_dir, "vsplay"), "FIRST"], work, b"@FIRST@")[0]
                   for _ in range(10))
    print(f"start to first film frame: median {times[5] * 1000:.1f} ms, "
          f"best {times[0] * 1000:.1f} ms, worst {times[-1] * 1000:.1f} ms (10 runs)")


def peak_memory(bin_dir, work):
    for mb in (1, 100):
        path = os.path.join(work, f"big{mb}.vsf")
        with open(path, "wb") as f:
            f.write(big_film(mb << 20))
        start = time.monotonic()
        _, rss, code = run_on_pty([os.path.join(bin_dir, "vsplay"), f"BIG{mb}"], work)
        print(f"peak memory playing a {mb} MB film: {rss / 1024:.1f} MB "
              f"(exit code {code}, {time.monotonic() - start:.1f} s)")


def delay_cpu(bin_dir, work, secs):
    vsf_make(bin_dir, 'fwd text 0 0 07 "waiting"\nboth delay 65535\n',
             os.path.join(work, "wait.vsf"))
    sock = f"bench-film-{os.getpid()}"
    tmux = ["tmux", "-L", sock, "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", work,
                           f"exec {os.path.join(bin_dir, 'vsplay')} WAIT"], check=True)
    try:
        pid = int(subprocess.run(tmux + ["display-message", "-p", "#{pane_pid}"], check=True,
                                 capture_output=True, text=True).stdout)
        time.sleep(1.0)

        def run_ns():
            total = 0
            for t in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{t}/schedstat") as f:
                    total += int(f.read().split()[0])
            return total

        t0, c0 = time.monotonic(), run_ns()
        time.sleep(secs)
        t1, c1 = time.monotonic(), run_ns()
        print(f"CPU while a delay runs in tmux: {100 * (c1 - c0) / 1e9 / (t1 - t0):.3f} % "
              f"of one core over {t1 - t0:.1f} s")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    secs = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    work = tempfile.mkdtemp(prefix="bench-film-")
    try:
        first_frame(bin_dir, work)
        peak_memory(bin_dir, work)
        delay_cpu(bin_dir, work, secs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
