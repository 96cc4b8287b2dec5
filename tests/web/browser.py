"""Debian's chromium, headless, driven through the DevTools protocol
(python3-websocket): pages from file://, real key events, the canvas's
pixels."""
import base64
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

import websocket

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# Named keys as the protocol takes them: KeyboardEvent.code, .key and the
# Windows key code a real keyboard sends with them.
_NAMED = {
    "Space": ("Space", " ", 32), "Enter": ("Enter", "Enter", 13), "Esc": ("Escape", "Escape", 27),
    "F10": ("F10", "F10", 121), "F11": ("F11", "F11", 122), "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39), "Up": ("ArrowUp", "ArrowUp", 38),
    "Down": ("ArrowDown", "ArrowDown", 40), "Home": ("Home", "Home", 36), "End": ("End", "End", 35),
    "Plus": ("NumpadAdd", "+", 107), "Minus": ("Minus", "-", 189),
}


def _read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Browser:
    def __init__(self, width=800, height=600):
        self.profile = tempfile.mkdtemp(prefix="web-test-profile-")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                 "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.proc = subprocess.Popen([CHROMIUM] + flags + ["about:blank"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not _read(port_file).count("\n"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        port = _read(port_file).split("\n")[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self.events.append(msg)

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    def open(self, path):
        self.call("Page.navigate", url="file://" + os.path.abspath(path))

    def wait_for(self, expression, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(expression)
            time.sleep(0.02)

    def key(self, name, modifiers=0):
        """A key as a real keyboard sends it: a named key, or one character."""
        if name in _NAMED:
            code, key, vk = _NAMED[name]
        elif len(name) == 1:
            key = name
            code = "Key" + name.upper() if name.isalpha() and name.isascii() else ""
            vk = ord(name.upper()) if name.isascii() else 0
        else:
            raise ValueError(name)
        down = {"type": "keyDown", "code": code, "key": key, "windowsVirtualKeyCode": vk,
                "modifiers": modifiers}
        if len(key) == 1 and not modifiers & 3:
            down["text"] = key
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key,
                  windowsVirtualKeyCode=vk, modifiers=modifiers)

    def canvas_png(self):
        """The canvas's own pixels, at the PC's resolution, as PNG bytes."""
        url = self.eval("document.getElementById('pc').toDataURL('image/png')")
        return base64.b64decode(url.split(",", 1)[1])


def pixels(png):
    """A picture's size and RGB bytes, from PNG bytes or a file."""
    from PIL import Image
    image = Image.open(io.BytesIO(png) if isinstance(png, bytes) else png).convert("RGB")
    return image.size, image.tobytes()


def test_main(bin_dir, web_file):
    """unittest's main, or exit status 77 (skipped) without the web build's
    `web_file` in bin_dir/web or without chromium."""
    if not os.path.exists(os.path.join(bin_dir, "web", web_file)):
        print("skipped: no web build in %s/web (scripts/build_web.sh build-web %s/web)"
              % (bin_dir, bin_dir))
        sys.exit(77)
    if not shutil.which("chromium"):
        print("skipped: chromium is missing (scripts/setup.sh web)")
        sys.exit(77)
    # The words after BIN_DIR and DEMO_DIR name the tests to run.
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
