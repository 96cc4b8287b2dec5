#!/usr/bin/python3
"""CPU time and wake-ups of bin/diaschau while a picture waits in its
window: a 640x480 picture on an X server of its own (Xvfb), once waiting
for a key and once timed, each measured over SECONDS, as a share of one
core and as the times its threads were put on a CPU (schedstat); and the
same show in the terminal alone for comparison. Goal: at most one wake-up
a second, under 0.01 % of a core.

Usage: bench/window_idle_cpu.py BIN_DIR [SECONDS]
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

e2e = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "e2e")
sys.path[:0] = [e2e, os.path.join(e2e, "window")]
import harness  # noqa: E402
from x_display import Display  # noqa: E402


def sched(pid):
    """The scheduler's run time of every thread of `pid`, in nanoseconds,
    and how many times they were put on a CPU."""
    total = slices = 0
    for t in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{t}/schedstat") as f:
            fields = f.read().split()
            total += int(fields[0])
            slices += int(fields[2])
    return total, slices


def program_pid(pane):
    shell = pane._tmux("display-message", "-p", "#{pane_pid}").strip()
    out = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", shell], capture_output=True,
                         text=True).stdout.split()
    return next(int(pid) for pid, comm in zip(out[::2], out[1::2]) if comm == "diaschau")


def measure(entry, secs, display):
    folder = tempfile.mkdtemp()
    pane = harness.Pane()
    try:
        shutil.copy(os.path.join(harness.BIN, os.pardir, "demo", "diagramm.pcx"), folder)
        with open(os.path.join(folder, "show.txt"), "wb") as f:
            f.write(entry + b"\r\n")
        env = f"DISPLAY={display.name}" if display else "-u DISPLAY"
        pane.line(f"cd {shlex.quote(folder)} && t env {env} \"$B/diaschau\" show.txt")
        pane.wait_reading("diaschau")
        pid = program_pid(pane)
        time.sleep(1.0)  # past the first drawing
        (n0, w0), t0 = sched(pid), time.monotonic()
        time.sleep(secs)
        (n1, w1), t1 = sched(pid), time.monotonic()
        pane.keys("Escape")
        pane.result()
        return (n1 - n0) / 1e9, w1 - w0, t1 - t0
    finally:
        pane.close()
        shutil.rmtree(folder)


def main():
    harness.BIN = os.path.abspath(sys.argv[1])
    secs = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    display = Display()
    try:
        for where, d in (("window", display), ("terminal only", None)):
            for what, entry in (("waiting for a key", b"DIAGRAMM.PCX 0"),
                                ("timed wait of 60 s", b"DIAGRAMM.PCX 60")):
                cpu, wakes, wall = measure(entry, secs, d)
                print(f"diaschau, {where}, 640x480 picture, {what}: {cpu:.4f} s of CPU in "
                      f"{wall:.1f} s = {100 * cpu / wall:.4f} % of one core (goal < 0.01 %), "
                      f"{wakes} wake-ups (goal <= {int(wall)})")
    finally:
        display.close()


if __name__ == "__main__":
    main()
