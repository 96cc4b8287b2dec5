#!/usr/bin/python3
"""Start to first picture in a window: bin/diaschau showing one 640x480
picture, against feh showing the same picture (as PNG), each on an X server
of its own (Xvfb, no window manager) started once for the run, RUNS times
in turn. The time runs from just before the program is started to the moment
the screen's centre pixel has the picture's colour there (bench
x_first_picture watches the screen). diaschau runs as from a desktop, with
no terminal. Prints the medians and diaschau's ratio to feh.

Usage: window_start.py BIN_DIR [RUNS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, os.pardir, "tests", "e2e", "window")]
from x_display import Display  # noqa: E402

COLOUR = (255, 0, 255)  # exact in the VGA's 6-bit DAC and in 24-bit X


def picture(path):
    """A 640x480 picture of 16 colours in COLOUR where the screen's centre
    falls: at the picture's centre (diaschau centres its window) and at
    (512, 384) (feh's window stands at the screen's top-left corner)."""
    img = Image.new("RGB", (640, 480), COLOUR)
    d = ImageDraw.Draw(img)
    for i in range(8):
        d.rectangle([i * 80, 0, i * 80 + 60, 120], fill=(i * 36, 255 - i * 36, 0))
        d.ellipse([20, 160 + i * 30, 200, 180 + i * 30], fill=(0, 0, 255 - i * 20))
    img.save(path)


def first_picture_s(display, probe, argv, cwd):
    """Seconds from just before argv starts until the screen shows the
    picture's colour at its centre."""
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("WAYLAND_DISPLAY", None)
    watch = subprocess.Popen([probe, "%02X%02X%02X" % COLOUR, "20"], env=env,
                             stdout=subprocess.PIPE, text=True)
    try:
        assert watch.stdout.readline().strip() == "ready"
        start = time.monotonic()
        prog = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        try:
            seen = watch.stdout.readline().strip()
            if watch.wait() != 0 or not seen:
                raise RuntimeError(f"{argv[0]}: the picture never showed")
            return float(seen) - start
        finally:
            prog.kill()
            prog.wait()
    finally:
        watch.kill()
        watch.wait()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    if shutil.which("feh") is None:
        sys.exit("feh is missing; the set-up script installs it")
    probe = os.path.join(bin_dir, "x_first_picture")
    work = tempfile.mkdtemp(prefix="window-start-")
    display = Display("1024x768x24")
    try:
        png = os.path.join(work, "bild.png")
        picture(png)
        subprocess.run([os.path.join(bin_dir, "pcxmake"), "convert", png,
                        os.path.join(work, "BILD.PCX"), "--vga16"], check=True,
                       capture_output=True)
        with open(os.path.join(work, "show.txt"), "wb") as f:
            f.write(b"BILD.PCX 0\r\n")
        ours = [os.path.join(bin_dir, "diaschau"), "show.txt"]
        feh = ["feh", "--no-menus", png]
        times = {"diaschau": [], "feh": []}
        for _ in range(runs):
            times["diaschau"].append(first_picture_s(display, probe, ours, work))
            times["feh"].append(first_picture_s(display, probe, feh, work))
        med = {k: statistics.median(v) for k, v in times.items()}
        for k, v in times.items():
            print(f"{k:9} start to first picture: median {med[k] * 1000:.1f} ms, "
                  f"best {min(v) * 1000:.1f} ms ({runs} runs)")
        print(f"diaschau / feh: {med['diaschau'] / med['feh']:.2f} (goal at most 1)")
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
