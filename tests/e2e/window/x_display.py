"""An X server of its own (Xvfb) for the window tests and the idle
measurement, with the tools that look at it from outside."""
import io
import os
import subprocess
import time

DEADLINE_S = 30.0  # generous: CI machines may be loaded


class Display:
    """Xvfb on a display number it picks itself."""

    def __init__(self, size="1280x1024x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=[w], stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number

    def run(self, *cmd, check=True):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(cmd, env=env, check=check, capture_output=True, text=True)

    def windows(self, title):
        out = self.run("xdotool", "search", "--name", f"^{title}$", check=False).stdout
        return [int(w) for w in out.split()]

    def wait_window(self, title):
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            found = self.windows(title)
            if found:
                return found[0]
            time.sleep(0.05)
        raise AssertionError(f"no window {title!r} appeared")

    def geometry(self, wid):
        """(x, y, width, height) of a window on the screen."""
        out = self.run("xwininfo", "-id", str(wid)).stdout

        def field(name):
            return int(out.split(name + ":")[1].split()[0])

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def screenshot(self):
        from PIL import Image
        env = dict(os.environ, DISPLAY=self.name)
        png = subprocess.run(["import", "-window", "root", "png:-"], env=env, check=True,
                             capture_output=True).stdout
        return Image.open(io.BytesIO(png)).convert("RGB")

    def press(self, wid, key):
        self.run("xdotool", "windowfocus", "--sync", str(wid))
        self.run("xdotool", "key", key)

    def close(self):
        self.proc.terminate()
        self.proc.wait()
