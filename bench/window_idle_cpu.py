#!/usr/bin/python3
"""CPU time bin/diaschau uses while a picture waits in its window: a 640x480
picture on an X server of its own (Xvfb), once waiting for a key and once
timed, each measured over SECONDS, as a share of one core.

Usage: bench/window_idle_cpu.py BIN_DIR DEMO_DIR [SECONDS]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                                "window"))
from window_session import Display, Show  # noqa: E402


def run_ns(pid):
    """The scheduler's run time of every thread of `pid`, in nanoseconds."""
    total = 0
    for t in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{t}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def measure(bin_dir, demo_dir, entry, secs):
    folder = tempfile.mkdtemp()
    display = Display()
    show = None
    try:
        shutil.copy(os.path.join(demo_dir, "diagramm.pcx"), folder)
        with open(os.path.join(folder, "show.txt"), "wb") as f:
            f.write(entry + b"\r\n")
        show = Show(bin_dir, folder, "show.txt", display)
        wid = display.wait_window()
        pid = show.program_pid()
        time.sleep(1.0)  # past the first drawing
        n0, t0 = run_ns(pid), time.monotonic()
        time.sleep(secs)
        n1, t1 = run_ns(pid), time.monotonic()
        display.run("xdotool", "windowfocus", "--sync", str(wid))
        display.run("xdotool", "key", "Escape")
        show.exit_code()
        return (n1 - n0) / 1e9, t1 - t0
    finally:
        if show:
            show.close()
        display.close()
        shutil.rmtree(folder)


def main():
    bin_dir, demo_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    secs = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    for what, entry in (("waiting for a key", b"DIAGRAMM.PCX 0"),
                        ("timed wait of 60 s", b"DIAGRAMM.PCX 60")):
        cpu, wall = measure(bin_dir, demo_dir, entry, secs)
        print(f"diaschau window, 640x480 picture, {what}: {cpu:.4f} s of CPU in {wall:.1f} s "
              f"= {100 * cpu / wall:.3f} % of one core")


if __name__ == "__main__":
    main()
