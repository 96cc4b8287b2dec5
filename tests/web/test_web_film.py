"""vsf export makes one page of a film; opened from file:// in headless
chromium it plays the film with vsplay's keys and with its own buttons:
Space pauses (and nothing runs while paused), "-" plays backward, "+"
faster. Every screen that stands still equals pcrun's picture of the film.

    test_web_film.py BIN DEMO"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, pixels, test_main  # noqa: E402

BIN, DEMO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# Counts every timer and animation frame the page asks for, from its start.
COUNT_TIMERS = """
window.timersSet = 0;
['setTimeout', 'setInterval', 'requestAnimationFrame'].forEach(function (name) {
  var real = window[name];
  window[name] = function () { window.timersSet++; return real.apply(window, arguments); };
});
"""
# The time of each picture the page shows.
RECORD_FRAMES = """
(function () {
  var p = window.praesentation, show = p.show;
  p.shownAt = [];
  p.show = function () { p.shownAt.push(performance.now()); return show.apply(p, arguments); };
})()
"""
# A key's effect by the player's keys, or by the page's buttons.
KEYS = {"pause": ["Space"], "backward": ["Enter", "Minus"], "normal": ["Enter"],
        "fastest": ["Enter", "Plus", "Plus", "Plus", "Plus"], "stop": ["Esc"]}
BUTTONS = {"pause": "#pause", "backward": "#rueckwaerts", "normal": "#vorwaerts",
           "fastest": "[data-stufe='5']", "stop": "#ende"}


class WebFilm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="web-film-")
        cls.page = os.path.join(cls.work, "demo.html")
        vsf = os.path.join(BIN, "vsf")
        film = os.path.join(DEMO, "DEMO.VSF")
        subprocess.run([vsf, "export", film, cls.page], check=True)
        # pcrun's screens of the film, one in the middle of each screen's
        # time, up to the pause point near its end (where pcrun, with no
        # key to type, stops).
        frames = os.path.join(cls.work, "frames")
        subprocess.run([vsf, "export", film, frames + "/"], check=True)
        args = [os.path.join(BIN, "pcrun")]
        with open(os.path.join(frames, "frames.txt")) as f:
            for n, line in enumerate(f):
                _, start, length = line.split()
                args += ["--snapshot", "%d:%s/at%03d.png" % (int(start) + int(length) // 2,
                                                           cls.work, n)]
                count = n + 1
        args += ["--end", cls.work + "/pause_point.png", "--", "vsplay", "DEMO"]
        subprocess.run(args, cwd=DEMO, stderr=subprocess.DEVNULL)
        cls.screens = []
        for n in range(count):
            shot = pixels("%s/at%03d.png" % (cls.work, n))
            if shot not in cls.screens:
                cls.screens.append(shot)
        cls.pause_point = pixels(cls.work + "/pause_point.png")
        subprocess.run([os.path.join(BIN, "pcrun"), "--keys", "Esc", "--end",
                        cls.work + "/stopped.png", "--", "vsplay", "DEMO"],
                       cwd=DEMO, stderr=subprocess.DEVNULL)
        cls.stopped = pixels(cls.work + "/stopped.png")
        cls.browser = Browser()
        cls.browser.call("Page.addScriptToEvaluateOnNewDocument", source=COUNT_TIMERS)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def open(self, after_frames):
        b = self.browser
        b.open(self.page)
        b.wait_for("window.praesentation && praesentation.frames >= %d" % after_frames, 20)
        b.eval(RECORD_FRAMES)

    def canvas(self):
        return pixels(self.browser.canvas_png())

    def click(self, selector):
        b = self.browser
        x, y = b.eval("(function () { var r = document.querySelector(\"%s\")"
                      ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];"
                      " })()" % selector)
        for kind in ("mousePressed", "mouseReleased"):
            b.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def wait_still(self):
        """Until the player waits for a key alone (paused): nothing moves."""
        self.browser.wait_for("praesentation.waiting && !praesentation.timed")

    def screen_index(self, what):
        """Which of pcrun's screens the canvas shows, or a failure."""
        shot = self.canvas()
        self.assertIn(shot, self.screens, what + ": the canvas is none of pcrun's screens")
        return self.screens.index(shot)

    def play(self, do):
        b = self.browser
        self.open(12)
        do("pause")
        self.wait_still()
        paused_at = self.screen_index("paused")
        self.assertGreater(paused_at, 0)

        # Paused: the screen stands, and the page sets no timer, wakes never.
        timers, wakes = b.eval("window.timersSet"), b.eval("praesentation.wakes")
        time.sleep(1.5)
        self.assertEqual(self.screen_index("still paused"), paused_at)
        self.assertEqual(b.eval("window.timersSet"), timers, "a timer while paused")
        self.assertEqual(b.eval("praesentation.wakes"), wakes, "a wake-up while paused")

        do("backward")
        deadline = time.monotonic() + 10
        while self.canvas() not in self.screens[:paused_at]:
            self.assertLess(time.monotonic(), deadline, "no earlier screen after backward")
        do("pause")
        self.wait_still()
        back_at = self.screen_index("paused after backward")
        self.assertLess(back_at, paused_at)

        # The same number of screens at -S1 and at -S5: at -S5 they come
        # at least twice as soon (nominally 16 times). The fast run goes on
        # until the stop, which ends the film from wherever it is.
        spans = {}
        for speed in ("normal", "fastest"):
            shown = b.eval("praesentation.shownAt.length")
            do(speed)
            b.wait_for("praesentation.shownAt.length >= %d + 6" % shown, 20)
            spans[speed] = b.eval("praesentation.shownAt[%d + 5] - praesentation.shownAt[%d + 1]"
                                  % (shown, shown))
            if speed == "normal":
                do("pause")
                self.wait_still()
                self.assertGreater(self.screen_index("paused after forward"), back_at)
        self.assertLess(spans["fastest"] * 2, spans["normal"], spans)

        do("stop")
        b.wait_for("praesentation.endCode !== null", 10)
        self.assertEqual(b.eval("praesentation.endCode"), 0)
        # The last screen may reach the canvas a frame after the end.
        deadline = time.monotonic() + 5
        while self.canvas() != self.stopped:
            self.assertLess(time.monotonic(), deadline, "the screen after stop is not pcrun's")

    def test_the_player_keys(self):
        self.play(lambda what: [self.browser.key(k) for k in KEYS[what]])

    def test_the_page_buttons(self):
        self.play(lambda what: self.click(BUTTONS[what]))

    def test_plays_to_the_pause_point_as_pcrun_shows_it(self):
        b = self.browser
        self.open(1)
        b.wait_for("praesentation.frames > 30 && praesentation.waiting && !praesentation.timed",
                   30)
        self.assertEqual(self.canvas(), self.pause_point)
        self.assertEqual(b.eval("document.title"), "DEMO.VSF")
        b.key("Space")
        b.wait_for("praesentation.endCode !== null", 20)
        self.assertEqual(b.eval("praesentation.endCode"), 0)
        self.assertEqual(b.eval("document.getElementById('pause').getAttribute('aria-label')"),
                         "Noch einmal")


if __name__ == "__main__":
    test_main(BIN, "film.html")
