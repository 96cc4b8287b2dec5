"""The demo film's page (vsf export DEMO.VSF demo.html) against asciinema's
web player (npm asciinema-player, its bundle and CSS in a local page)
playing the film's cast export (vsf export DEMO.VSF demo.cast), both from
file:// in the same headless chromium: load to first frame, bytes of the
page, the renderer's work and the timers set while the film is paused
(DevTools' Performance.getMetrics, over a stretch of wall time), and the
JavaScript heap and the renderer's resident memory (the WebAssembly
memory is outside the heap). Prints a table with ratios, ours to asciinema's.

    web_film.py BIN DEMO [SECONDS]

Needs the web build in BIN/web, chromium and python3-websocket
(scripts/setup.sh web), and npm, which installs the player into a
temporary folder."""
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser  # noqa: E402

BIN, DEMO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
LOADS = 5

# Counts the timers and animation frames a page asks for.
PROBE = """
window.timersSet = 0;
['setTimeout', 'setInterval', 'requestAnimationFrame'].forEach(function (name) {
  var real = window[name];
  window[name] = function () { window.timersSet++; return real.apply(window, arguments); };
});
"""
ASCIINEMA_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>demo.cast</title>
<link rel="stylesheet" href="asciinema-player.css">
<style>html, body { margin: 0; background: #000; }</style></head>
<body><div id="film"></div>
<script src="asciinema-player.min.js"></script>
<script>
// The first frame: the paint after playback began.
window.firstFrameMs = null;
var cast = %s;
window.player = AsciinemaPlayer.create({ data: cast }, document.getElementById('film'),
                                       { autoPlay: true, fit: 'both' });
window.filmPaused = false;
window.player.addEventListener('pause', function () { window.filmPaused = true; });
window.player.addEventListener('playing', function () {
  if (window.firstFrameMs === null)
    requestAnimationFrame(function () { window.firstFrameMs = performance.now(); });
});
</script></body></html>
"""


def metrics(b):
    return {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}


def renderers_rss_kb(browser_pid):
    """The resident memory of the browser's renderer processes."""
    parent, rss, renderer = {}, {}, set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"--type=renderer" in f.read():
                    renderer.add(int(pid))
            with open("/proc/%s/status" % pid) as f:
                rss[int(pid)] = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        except (OSError, StopIteration, IndexError, ValueError):
            continue

    def ours(pid):
        while pid in parent and pid != browser_pid:
            pid = parent[pid]
        return pid == browser_pid

    return sum(rss.get(p, 0) for p in renderer if ours(p))


def page_bytes(files):
    raw = sum(os.path.getsize(f) for f in files)
    packed = 0
    for f in files:
        with open(f, "rb") as inp:
            packed += len(gzip.compress(inp.read(), 9))
    return raw, packed


def install_asciinema(work):
    folder = os.path.join(work, "npm")
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--silent", "--prefix", folder,
                    "asciinema-player"], check=True, stdout=subprocess.DEVNULL)
    package = os.path.join(folder, "node_modules", "asciinema-player")
    with open(os.path.join(package, "package.json")) as f:
        version = json.load(f)["version"]
    return os.path.join(package, "dist", "bundle"), version


def start(b):
    b.call("Performance.enable")
    b.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)


def measure(b, page, first_frame, pause, paused, shows):
    """Median load to first frame, then the work while paused, the heap."""
    loads = []
    for _ in range(LOADS):
        b.open(page)
        loads.append(b.wait_for("(%s) || false" % first_frame, 30))
    time.sleep(1)
    pause()
    b.wait_for(paused, 10)
    if not b.eval(shows):
        raise RuntimeError(page + " does not show the film: " + shows)
    time.sleep(0.5)  # the last picture before the pause to settle
    before, timers = metrics(b), b.eval("window.timersSet")
    time.sleep(SECONDS)
    after = metrics(b)
    return {
        "first frame (ms, median of %d)" % LOADS: statistics.median(loads),
        "paused: work (ms in %.0f s)" % SECONDS: 1000 * (after["TaskDuration"] -
                                                          before["TaskDuration"]),
        "paused: timers set": b.eval("window.timersSet") - timers,
        "JS heap used (KB)": after["JSHeapUsedSize"] / 1024,
        "renderer resident (KB)": renderers_rss_kb(b.proc.pid),
    }


def main():
    work = tempfile.mkdtemp(prefix="web-film-bench-")
    try:
        vsf, film = os.path.join(BIN, "vsf"), os.path.join(DEMO, "DEMO.VSF")
        ours = os.path.join(work, "demo.html")
        subprocess.run([vsf, "export", film, ours], check=True)
        cast = os.path.join(work, "demo.cast")
        subprocess.run([vsf, "export", film, cast], check=True)

        bundle, version = install_asciinema(work)
        theirs_dir = os.path.join(work, "asciinema")
        os.mkdir(theirs_dir)
        for f in ("asciinema-player.min.js", "asciinema-player.css"):
            shutil.copy(os.path.join(bundle, f), theirs_dir)
        theirs = os.path.join(theirs_dir, "index.html")
        with open(cast) as f, open(theirs, "w") as out:
            # file:// pages cannot fetch, so the cast stands in the page.
            out.write(ASCIINEMA_PAGE % json.dumps(f.read()).replace("</", "<\\/"))

        # Each page in a browser of its own, so that neither's memory counts
        # for the other.
        rows = {}
        with Browser() as b:
            start(b)
            rows["ours"] = measure(
                b, ours, "window.praesentation && praesentation.firstFrameMs",
                lambda: b.key("Space"), "praesentation.waiting && !praesentation.timed",
                "praesentation.frames > 1")
        with Browser() as b:
            start(b)
            rows["asciinema"] = measure(
                b, theirs, "window.firstFrameMs", lambda: b.eval("player.pause()"),
                "window.filmPaused",
                "document.querySelector('.ap-term-text').textContent.indexOf('Willkommen') >= 0")
        for name, path in (("ours", [ours]),
                           ("asciinema", [theirs] + [os.path.join(theirs_dir, f) for f in
                                                     ("asciinema-player.min.js",
                                                      "asciinema-player.css")])):
            raw, packed = page_bytes(path)
            rows[name]["bytes"] = raw
            rows[name]["bytes gzip -9"] = packed

        print("demo film: our page (vsf export .html) against asciinema-player %s "
              "playing vsf export .cast, headless chromium, file://" % version)
        print("%-34s %14s %14s %10s" % ("", "ours", "asciinema", "ratio"))
        for key in rows["ours"]:
            a, t = rows["ours"][key], rows["asciinema"][key]
            ratio = "%.2f" % (a / t) if t else ("-" if not a else "inf")
            print("%-34s %14.1f %14.1f %10s" % (key, a, t, ratio))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
