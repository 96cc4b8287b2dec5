#!/usr/bin/python3
"""Videos of films and runs, as ffprobe and ffmpeg see them: their length is
the run's, their pictures are pcrun's at the same moments (the lossless
Matroska exactly, the others close), and a beep is a tone on the audio
track at its time.

Usage: test_video.py BIN_DIR DEMO_DIR [unittest arguments]
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageStat

BIN = DEMO = None
RATE = 48000


def run(*args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


def length_s(video):
    r = run("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", video)
    return float(r.stdout)


def decoded_frames(video, into):
    """(pts in ms, picture) of every frame, in the order shown."""
    times = run("ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                "frame=pts_time", "-of", "csv=p=0", video).stdout.split()
    times = [t.split(",")[0] for t in times if t.split(",")[0]]
    subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-fps_mode", "passthrough",
                    os.path.join(into, "%05d.png")], check=True)
    return [(round(float(t) * 1000), Image.open(os.path.join(into, f"{i + 1:05d}.png")).convert("RGB"))
            for i, t in enumerate(times)]


def shown_at(frames, ms):
    return [p for t, p in frames if t <= ms][-1]


def centred(picture, size):
    """The screen of `size` as the video draws it: enlarged by the largest
    whole factor that fits, in the middle."""
    w, h = size
    scale = max(1, min(picture.width // w, picture.height // h))
    left, top = (picture.width - w * scale) // 2, (picture.height - h * scale) // 2
    return picture.crop((left, top, left + w * scale, top + h * scale)).resize(
        size, Image.NEAREST)


def difference(a, b):
    return max(ImageStat.Stat(ImageChops.difference(a, b)).mean)


def audio_samples(video):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vn", "-f", "s16le", "-ac", "1",
                          "-ar", str(RATE), "-"], capture_output=True, check=True).stdout
    return struct.unpack(f"<{len(raw) // 2}h", raw)


class VideoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="video-test-")
        for name in os.listdir(DEMO):
            shutil.copy(os.path.join(DEMO, name), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def pcrun(self, *args):
        return run(os.path.join(BIN, "pcrun"), *args, cwd=self.dir)

    def frames_of(self, video):
        into = self.path(video + ".frames")
        os.mkdir(into)
        return decoded_frames(self.path(video), into)

    def test_film_export_shows_each_screen_at_its_time(self):
        vsf = os.path.join(BIN, "vsf")
        self.assertEqual(run(vsf, "export", "DEMO.VSF", "screens/", cwd=self.dir).returncode, 0)
        listed = [line.split() for line in self.read("screens/frames.txt").splitlines()]
        end_ms = int(listed[-1][1]) + int(listed[-1][2])
        for ending, exact in ((".mkv", True), (".mp4", False), (".webm", False)):
            with self.subTest(ending=ending):
                r = run(vsf, "export", "DEMO.VSF", "demo" + ending, cwd=self.dir)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")
                self.assertAlmostEqual(length_s(self.path("demo" + ending)), end_ms / 1000,
                                       delta=end_ms / 1000 * 0.02)
                frames = self.frames_of("demo" + ending)
                for name, start, _ in listed:
                    png = Image.open(self.path("screens/" + name)).convert("RGB")
                    # The list gives whole milliseconds, cut off.
                    video = shown_at(frames, int(start) + 1)
                    if exact:
                        self.assertIsNone(ImageChops.difference(png, video).getbbox(), name)
                    else:
                        self.assertLess(difference(png, video), 4, name)

    def test_run_video_shows_the_snapshots_of_the_same_moments(self):
        moments = [0, 300, 3999, 4000, 4001, 8500, 12000, 16500]
        args = ["--video", "show.mkv", "--end", "end.png"]
        for ms in moments:
            args += ["--snapshot", f"{ms}:at{ms}.png"]
        r = self.pcrun(*args, "--", "diaschau", "SHOW.TXT")
        self.assertEqual(r.returncode, 0, r.stderr)
        # The show's pictures stand 4 + 4 + 5 + 4 seconds.
        self.assertAlmostEqual(length_s(self.path("show.mkv")), 17, delta=17 * 0.02)
        frames = self.frames_of("show.mkv")
        self.assertEqual(frames[0][1].size, (640, 480))
        for ms in moments + ["end"]:
            snapshot = Image.open(self.path(f"at{ms}.png" if ms != "end" else "end.png"))
            video = shown_at(frames, ms if ms != "end" else frames[-1][0])
            self.assertIsNone(
                ImageChops.difference(snapshot.convert("RGB"), centred(video, snapshot.size)).getbbox(),
                ms)

    def test_a_whole_batch_file_with_its_keys(self):
        r = self.pcrun("--keys", "Enter,Esc@1000,j@3000,Enter@3500", "--video", "vortrag.mkv",
                       "--snapshot", "900:film.png", "--snapshot", "5000:show.png", "--end",
                       "end.png", "--", "stapel", "VORTRAG.BAT")
        self.assertEqual(r.returncode, 0, r.stderr)
        frames = self.frames_of("vortrag.mkv")
        for name, ms in (("film.png", 900), ("show.png", 5000), ("end.png", frames[-1][0])):
            snapshot = Image.open(self.path(name)).convert("RGB")
            self.assertIsNone(
                ImageChops.difference(snapshot, centred(shown_at(frames, ms), snapshot.size)).getbbox(),
                name)

    def test_a_beep_is_a_tone_at_its_time(self):
        for ending in (".mkv", ".mp4", ".webm"):
            with self.subTest(ending=ending):
                video = "beep" + ending
                # A film that is not there: the error window beeps.
                r = self.pcrun("--keys", "Esc@2000", "--beeps", "beeps.txt", "--video", video,
                               "--", "vsplay", "NOFILM")
                self.assertIn(r.returncode, (0, 1, 124), r.stderr)
                start_ms, hz, length_ms = map(int, self.read("beeps.txt").split()[:3])
                samples = audio_samples(self.path(video))
                end = length_s(self.path(video))
                self.assertAlmostEqual(len(samples) / RATE, end, delta=end * 0.02 + 0.03)
                a, b = (start_ms + 20) * RATE // 1000, (start_ms + length_ms - 20) * RATE // 1000
                tone = samples[a:b]
                crossings = sum(1 for x, y in zip(tone, tone[1:]) if (x < 0) != (y < 0))
                self.assertAlmostEqual(crossings / 2 / (len(tone) / RATE), hz, delta=hz * 0.02)
                loud = math.sqrt(sum(x * x for x in tone) / len(tone))
                after = samples[(start_ms + length_ms + 60) * RATE // 1000:]
                quiet = math.sqrt(sum(x * x for x in after) / max(1, len(after)))
                self.assertGreater(loud, 3000)
                self.assertLess(quiet, loud / 50)


if __name__ == "__main__":
    BIN, DEMO = (os.path.abspath(a) for a in sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main()
