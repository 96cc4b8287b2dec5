"""The demo presentation's web page (stapel --web) in headless chromium:
load to first picture, bytes of the page, and the page's own work (the
renderer's task time, DevTools' Performance.getMetrics) and its wakes
while the batch file's PAUSE, a paused film and a picture shown until a
key wait, over a stretch of wall time.

    web_page.py BIN DEMO [SECONDS]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser  # noqa: E402

BIN, DEMO = sys.argv[1], sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0


def metrics(b):
    return {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}


def idle(b, what):
    b.wait_for("praesentation.waiting && !praesentation.timed")
    before, wakes = metrics(b), b.eval("praesentation.wakes")
    time.sleep(SECONDS)
    after = metrics(b)
    busy = after["TaskDuration"] - before["TaskDuration"]
    print("%-32s %6.3f ms of work in %.0f s (%.4f %% of a core), %d wakes" %
          (what, busy * 1000, SECONDS, 100 * busy / SECONDS, b.eval("praesentation.wakes") - wakes))


def main():
    work = tempfile.mkdtemp(prefix="web-bench-")
    try:
        demo = os.path.join(work, "demo")
        shutil.copytree(DEMO, demo)
        subprocess.run([os.path.join(BIN, "stapel"), "--web", os.path.join(work, "site"),
                        "VORTRAG.BAT"], cwd=demo, check=True)
        site = os.path.join(work, "site")
        sizes = {f: os.path.getsize(os.path.join(site, f)) for f in sorted(os.listdir(site))}
        print("page: %d bytes (%s)" % (sum(sizes.values()),
                                       ", ".join("%s %d" % kv for kv in sizes.items())))
        with Browser() as b:
            b.call("Performance.enable")
            loads = []
            for _ in range(5):
                b.open(os.path.join(site, "index.html"))
                b.wait_for("window.praesentation && praesentation.firstFrameMs !== null")
                loads.append(b.eval("praesentation.firstFrameMs"))
            loads.sort()
            print("load to first picture: median %.0f ms (of %s)" %
                  (loads[2], ", ".join("%.0f" % t for t in loads)))
            idle(b, "PAUSE (a key)")
            b.key("Space")
            b.wait_for("praesentation.frames > 5", 20)
            b.key("Space")
            idle(b, "film paused")
            b.key("Esc")
            b.wait_for("praesentation.waiting && !praesentation.timed")
            b.key("j")
            b.wait_for("praesentation.waiting && !praesentation.timed")
            b.key("Space")
            b.wait_for("praesentation.frames > 0 && document.getElementById('pc').height == 480", 20)
            b.key("Space")
            idle(b, "picture shown, show paused")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
