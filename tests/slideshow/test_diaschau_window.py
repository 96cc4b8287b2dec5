#!/usr/bin/python3
"""bin/diaschau on the demo show under Xvfb, started without a terminal as
from a desktop: the window shows the first picture in its own colours, and
F10 ends the show with exit code 0 and the window gone at once (its last
screen is blank).

Usage: test_diaschau_window.py BIN_DIR DEMO_DIR
"""
import os
import subprocess
import sys
import time
from pathlib import Path

from PIL import Image

sys.path[:0] = [str(Path(__file__).resolve().parent.parent / "e2e" / "window")]
from x_display import DEADLINE_S, Display  # noqa: E402


def wait_for(what, probe):
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        got = probe()
        if got:
            return got
        time.sleep(0.1)
    raise AssertionError(f"no {what} after {DEADLINE_S} s")


def shown_colours(picture):
    """The picture as the VGA's 6-bit DAC shows it."""
    def six(c):
        v = c >> 2
        return (v << 2) | (v >> 4)
    return picture.convert("RGB").point(six)


def main():
    bin_dir, demo = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    display = Display()
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("WAYLAND_DISPLAY", None)

    def visible_windows():
        return display.run("xdotool", "search", "--onlyvisible", "--name", "diaschau",
                           check=False).stdout.split()

    show = None
    try:
        # A session of its own: no controlling terminal, as from a desktop.
        show = subprocess.Popen([str(bin_dir / "diaschau"), "SHOW.TXT"], cwd=demo, env=env,
                                start_new_session=True, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = wait_for("diaschau window", visible_windows)[0]
        want = shown_colours(Image.open(demo / "titel.pcx"))

        def screen_matches():
            try:
                screen = display.screenshot()
            except subprocess.CalledProcessError:
                return None
            # The picture is the part of the screen that is not black.
            box = screen.point(lambda c: 255 if c else 0).convert("L").getbbox()
            if not box:
                return None
            left, top, right, bottom = box
            w, h = right - left, bottom - top
            bad = 0
            for sy in range(0, 200, 3):
                for sx in range(0, 320, 3):
                    at = (left + int((sx + 0.5) * w / 320), top + int((sy + 0.5) * h / 200))
                    bad += screen.getpixel(at) != want.getpixel((sx, sy))
            return (w, h, bad) if bad == 0 else None

        w, h, _ = wait_for("title picture in its colours on screen", screen_matches)
        if abs(w / h - 4 / 3) > 0.02:
            raise AssertionError(f"picture {w}x{h} is not 4:3")
        print(f"window shows the title picture at {w}x{h}")

        display.press(window, "F10")
        # The show clears the screen for text as it ends: a blank last
        # screen, which the window does not keep.
        code = show.wait(timeout=DEADLINE_S)
        if code != 0:
            raise AssertionError(f"exit code {code}: {show.stderr.read().decode()}")
        if visible_windows():
            raise AssertionError("the window is still there")
        print("F10 ended the show with exit code 0 and closed the window")
        return 0
    finally:
        if show and show.poll() is None:
            show.kill()
            show.wait()
        display.close()


if __name__ == "__main__":
    sys.exit(main())
