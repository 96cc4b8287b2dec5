"""stapel --web makes a page of the demo presentation; opened from file:// in
headless chromium it shows, screen by screen, what pcrun shows of
stapel VORTRAG.BAT, pixel for pixel, walked through with real key events.

    test_web_presentation.py BIN DEMO"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser  # noqa: E402

BIN, DEMO = sys.argv[1], sys.argv[2]
# Moments in pcrun's virtual time, one key each (PAUSE, the film, WAEHLE,
# PAUSE), and then the pictures of SHOW.TXT at 4, 4, 5 and 4 seconds.
TO_QUESTION = "Space,Esc@1000"
TO_LIST = TO_QUESTION + ",j@2000"
TO_SHOW = TO_LIST + ",Space@3000"
PICTURE_MS = [5000, 9000, 13500, 18000]


def pixels(png):
    image = Image.open(io.BytesIO(png) if isinstance(png, bytes) else png).convert("RGB")
    return image.size, image.tobytes()


class WebPresentation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="web-presentation-")
        cls.demo = os.path.join(cls.work, "demo")
        shutil.copytree(DEMO, cls.demo)
        # The site inside the presentation's folder, as an author makes it:
        # it must not end up on its own drive.
        subprocess.run([os.path.join(BIN, "stapel"), "--web", "site/", "VORTRAG.BAT"],
                       cwd=cls.demo, check=True)
        cls.page = os.path.join(cls.demo, "site", "index.html")
        with open(os.path.join(cls.demo, "site", "laufwerk.js")) as f:
            cls.drive = f.read()
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def pcrun(self, keys, snapshots=()):
        """pcrun's pictures: at each of `snapshots` (ms), and at the end."""
        args = [os.path.join(BIN, "pcrun")]
        if keys:
            args += ["--keys", keys]
        for ms in snapshots:
            args += ["--snapshot", "%d:%s/at%d.png" % (ms, self.work, ms)]
        args += ["--end", self.work + "/end.png", "--", "stapel", "VORTRAG.BAT"]
        subprocess.run(args, cwd=self.demo, stderr=subprocess.DEVNULL)
        return ([pixels("%s/at%d.png" % (self.work, ms)) for ms in snapshots],
                pixels(self.work + "/end.png"))

    def open(self):
        b = self.browser
        b.open(self.page)
        self.wait_for_key_wait()

    def wait_for_key_wait(self):
        """Until the program waits for a key with no timer: nothing moves."""
        self.browser.wait_for("window.praesentation && praesentation.frames > 0 && "
                              "((praesentation.waiting && !praesentation.timed) || "
                              "praesentation.endCode !== null)")

    def start_film(self):
        """From the first screen to the film running: pictures at its pace."""
        b = self.browser
        b.key("Space")
        b.wait_for("praesentation.frames > 3", 20)
        self.assertIsNone(b.eval("praesentation.endCode"))

    def canvas(self):
        return pixels(self.browser.canvas_png())

    def assertScreen(self, want, what):
        got = self.canvas()
        self.assertEqual(got[0], want[0], what)
        self.assertTrue(got[1] == want[1], what + ": the canvas differs from pcrun's picture")

    def test_walk_through_film_and_pictures(self):
        b = self.browser
        self.open()
        self.assertScreen(self.pcrun("")[1], "first screen")
        self.start_film()
        b.key("Esc")
        self.wait_for_key_wait()
        self.assertScreen(self.pcrun(TO_QUESTION)[1], "the question after the film")
        b.key("j")
        self.wait_for_key_wait()
        self.assertScreen(self.pcrun(TO_LIST)[1], "the list of pictures")

        pictures, _ = self.pcrun(TO_SHOW, PICTURE_MS)
        b.key("Space")
        seen = []
        deadline = time.monotonic() + 60
        while len(seen) < len(pictures) and time.monotonic() < deadline:
            shot = self.canvas()
            if shot in pictures and (not seen or seen[-1] != shot):
                seen.append(shot)
            time.sleep(0.1)
        self.assertEqual([pictures.index(s) for s in seen], list(range(len(pictures))),
                         "each picture of the show, in order, as pcrun's")
        b.key("Esc")
        b.wait_for("praesentation.endCode !== null")
        _, closing = self.pcrun(TO_SHOW + ",Esc@%d" % (PICTURE_MS[-1] + 500))
        self.assertScreen(closing, "the closing screen after Esc in the show")
        self.assertEqual(b.eval("praesentation.endCode"), 0)

    def test_the_drive_holds_the_folder_but_not_the_site(self):
        for name in sorted(os.listdir(self.demo)):
            if name != "site":
                self.assertIn('["%s", "' % name, self.drive)
        self.assertNotIn("site/", self.drive)

    def test_no_pictures_leads_to_the_closing_screen(self):
        b = self.browser
        self.open()
        self.start_film()
        b.key("Esc")
        self.wait_for_key_wait()
        b.key("n")
        b.wait_for("praesentation.endCode !== null")
        self.assertScreen(self.pcrun(TO_QUESTION + ",n@2000")[1], "the closing screen after n")

    def test_the_touch_row_types_keys(self):
        b = self.browser
        b.call("Emulation.setTouchEmulationEnabled", enabled=True)
        try:
            self.open()
            labels = b.eval("Array.from(document.querySelectorAll('#tasten button'))"
                            ".map(function (e) { return e.textContent; })")
            self.assertEqual(labels[:2], ["Leertaste", "Esc"])
            self.assertIn("Abc", labels)
            rect = b.eval("(function () { var r = document.querySelector('#tasten button')"
                          ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            frames = b.eval("praesentation.frames")
            for kind in ("mousePressed", "mouseReleased"):
                b.call("Input.dispatchMouseEvent", type=kind, x=rect[0], y=rect[1], button="left",
                       clickCount=1)
            # Space ended PAUSE: the film runs.
            b.wait_for("praesentation.frames > %d + 3" % frames, 20)
        finally:
            b.call("Emulation.setTouchEmulationEnabled", enabled=False)

    def test_a_paused_film_sets_no_timer(self):
        b = self.browser
        self.open()
        self.start_film()
        b.key("Space")
        self.wait_for_key_wait()
        wakes = b.eval("praesentation.wakes")
        time.sleep(1.5)
        self.assertEqual(b.eval("praesentation.wakes"), wakes, "a paused film woke")
        self.assertTrue(b.eval("praesentation.waiting && !praesentation.timed"))


if __name__ == "__main__":
    if not os.path.exists(os.path.join(BIN, "web", "praesentation.js")):
        print("skipped: no web build in %s/web (scripts/build_web.sh build-web %s/web)" % (BIN, BIN))
        sys.exit(77)
    if not shutil.which("chromium"):
        print("skipped: chromium is missing (scripts/setup.sh web)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
