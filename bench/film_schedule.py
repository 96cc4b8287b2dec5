#!/usr/bin/python3
"""How closely bin/vsplay keeps a film's schedule in real time while it
sleeps between frames: a film of FRAMES pictures 64 ms apart (delay 1) is
played on a terminal of its own (a pty), and the moment each picture's
bytes arrive is compared with the tick it is due at. The clock moves at the
PC's ticks (1193182 / 65536 Hz), so picture k is due ceil(64 k / 55) ticks
after the start of the film's clock; times are taken from picture 1 on, as
picture 0 comes before the first tick. Goal: every picture within 1 ms.
A process that only sleeps to the same ticks runs meanwhile, for the floor
the machine gives at that moment.

Usage: bench/film_schedule.py BIN_DIR [FRAMES]
"""
import math
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import time

TICK_S = 65536 / 1193182


def record(payload):
    return struct.pack("<H", len(payload)) + payload + struct.pack("<H", len(payload))


def tag(k):
    """Six letters, each different from the one before it in that place, so
    that the terminal is sent all six at each picture."""
    return bytes(65 + (k + j) % 26 for j in range(6))


def film(frames):
    out = b""
    for k in range(frames):
        out += record(bytes([0x00, 0, 0, 0x07]) + tag(k))
        out += record(bytes([0x01]) + struct.pack("<H", 1))
    return out


SLEEPER = """
import math, select, sys, time
frames = int(sys.argv[1])
tick = 65536 / 1193182
start = time.monotonic()
late = []
for k in range(1, frames):
    due = start + math.ceil(64 * k / 55) * tick
    left = due - time.monotonic()
    if left > 0:
        select.select([], [], [], left)
    late.append((time.monotonic() - due) * 1000)
print(" ".join(f"{x:.4f}" for x in late))
"""


def start_sleeper(frames):
    """A process that does nothing but sleep to the same ticks, run while
    the film plays: how late it wakes is what the machine's scheduler gives
    anyone at that moment."""
    return subprocess.Popen([sys.executable, "-c", SLEEPER, str(frames)], stdout=subprocess.PIPE,
                            text=True)


def sleeper_lateness(sleeper):
    out = sleeper.communicate()[0].split()
    return sorted(abs(float(x)) for x in out)


def main():
    bin_dir = os.path.abspath(sys.argv[1])
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "STEPS.VSF"), "wb") as f:
        f.write(film(frames))
    sleeper = start_sleeper(frames)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ["TERM"] = "xterm-256color"
        os.execv(os.path.join(bin_dir, "vsplay"), ["vsplay", "STEPS"])
    seen, buf = {}, b""
    end = time.monotonic() + frames * 0.064 + 10
    while time.monotonic() < end and len(seen) < frames:
        r, _, _ = select.select([fd], [], [], 0.5)
        if not r:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        now = time.monotonic()
        buf += chunk
        while len(seen) < frames and (i := buf.find(tag(len(seen)))) >= 0:
            seen[len(seen)] = now
            buf = buf[i + 6:]
    os.write(fd, b"\x1b")
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    subprocess.run(["rm", "-rf", folder])
    if 1 not in seen or len(seen) < frames:
        print(f"film_schedule: saw {len(seen)} of {frames} pictures")
        sys.exit(1)
    # The ticks' phase: the median of what each picture says it is, so that
    # one late picture does not shift the rest.
    offsets = {k: math.ceil(64 * k / 55) * TICK_S for k in range(1, frames)}
    phases = sorted(seen[k] - offsets[k] for k in offsets)
    phase = phases[len(phases) // 2]
    errors = sorted(abs(seen[k] - phase - offsets[k]) * 1000 for k in offsets)
    late = sum(e > 1 for e in errors)
    print(f"vsplay, {frames} pictures 64 ms apart: off their ticks by median "
          f"{errors[len(errors) // 2]:.3f} ms, worst {errors[-1]:.3f} ms, {late} over 1 ms "
          f"(goal: within 1 ms)")
    floor = sleeper_lateness(sleeper)
    print(f"  floor, a process that only sleeps to the same ticks meanwhile: median {floor[len(floor) // 2]:.3f} ms, "
          f"worst {floor[-1]:.3f} ms, {sum(e > 1 for e in floor)} over 1 ms (the machine's "
          f"load: {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs)")


if __name__ == "__main__":
    main()
