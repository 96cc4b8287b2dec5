"""An X server, a terminal and bin/diaschau between them, for the window tests
and the idle measurement."""
import os
import shlex
import subprocess
import tempfile
import time

DEADLINE_S = 30.0  # generous: CI machines may be loaded
TITLE = "diaschau"


class Display:
    """Xvfb on a display number it picks itself."""

    def __init__(self, size="1280x1024x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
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

    def windows(self):
        out = self.run("xdotool", "search", "--name", f"^{TITLE}$", check=False).stdout
        return [int(w) for w in out.split()]

    def wait_window(self):
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            found = self.windows()
            if found:
                return found[0]
            time.sleep(0.05)
        raise AssertionError("no diaschau window appeared")

    def geometry(self, wid):
        out = self.run("xwininfo", "-id", str(wid)).stdout
        def field(name):
            return int(out.split(name + ":")[1].split()[0])
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def screenshot(self):
        from PIL import Image
        import io
        env = dict(os.environ, DISPLAY=self.name)
        png = subprocess.run(["import", "-window", "root", "png:-"], env=env, check=True,
                             capture_output=True).stdout
        return Image.open(io.BytesIO(png)).convert("RGB")

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Show:
    """bin/diaschau SHOW in a tmux pane of its own (a real terminal), run from
    `folder`, on `display` or on none."""

    counter = 0

    def __init__(self, bin_dir, folder, show, display=None):
        Show.counter += 1
        self.sock = f"diaschau-window-{os.getpid()}-{Show.counter}"
        self.tmp = tempfile.TemporaryDirectory()
        self.rc_file = os.path.join(self.tmp.name, "rc")
        self.err_file = os.path.join(self.tmp.name, "err")
        env = f"DISPLAY={shlex.quote(display.name)}" if display else "-u DISPLAY"
        cmd = (f"cd {shlex.quote(folder)} && env -u WAYLAND_DISPLAY {env} "
               f"{shlex.quote(os.path.join(bin_dir, 'diaschau'))} {shlex.quote(show)} "
               f"2>{shlex.quote(self.err_file)}; echo $? >{shlex.quote(self.rc_file)}.new; "
               f"mv {shlex.quote(self.rc_file)}.new {shlex.quote(self.rc_file)}")
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", cmd)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.sock, "-f", "/dev/null", *args],
                              check=True, capture_output=True, text=True)

    def program_pid(self):
        """The diaschau process, the child of the pane's shell."""
        shell = self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip()
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            out = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", shell],
                                 capture_output=True, text=True).stdout.split()
            for pid, comm in zip(out[::2], out[1::2]):
                if comm == "diaschau":
                    return int(pid)
            time.sleep(0.05)
        raise AssertionError("diaschau did not start")

    def exit_code(self):
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            if os.path.exists(self.rc_file):
                with open(self.rc_file) as f:
                    return int(f.read())
            time.sleep(0.05)
        raise AssertionError("diaschau did not end")

    def stderr_lines(self):
        with open(self.err_file, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def close(self):
        subprocess.run(["tmux", "-L", self.sock, "kill-server"], capture_output=True)
        self.tmp.cleanup()
