#!/usr/bin/python3
"""Video encoding against the ffmpeg command: the demo film (vsf export) and
a ten-minute show of the demo's pictures (pcrun --video), each timed whole
(playing in virtual time, drawing and encoding), against ffmpeg encoding the
same PNG frames with the same times and codec settings. Prints the times and
the ratio ffmpeg / ours (above 1: ours is faster).

Usage: video_encode.py BUILD_DIR [ROUNDS]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ENCODERS = {".mp4": ["-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p"],
            ".webm": ["-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "good",
                      "-cpu-used", "4", "-row-mt", "1", "-pix_fmt", "yuv420p"],
            ".mkv": ["-c:v", "ffv1", "-pix_fmt", "bgr0"]}


def best_of(rounds, fn):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def concat_list(folder, frames):
    """An ffmpeg concat list of (png, seconds), the last repeated as the
    format wants."""
    path = os.path.join(folder, "list.txt")
    with open(path, "w", encoding="utf-8") as f:
        for png, seconds in frames:
            f.write(f"file '{png}'\nduration {seconds:.3f}\n")
        f.write(f"file '{frames[-1][0]}'\n")
    return path


def ffmpeg(listing, out, ending):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", listing,
                    "-fps_mode", "vfr", *ENCODERS[ending], out], check=True)


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    vsf, pcrun = os.path.join(build, "bin", "vsf"), os.path.join(build, "bin", "pcrun")
    work = tempfile.mkdtemp(prefix="video-bench-")
    try:
        for name in os.listdir(os.path.join(build, "demo")):
            shutil.copy(os.path.join(build, "demo", name), work)
        # The film: its screens as PNGs with their times, from the same player.
        subprocess.run([vsf, "export", "DEMO.VSF", "film/"], cwd=work, check=True)
        with open(os.path.join(work, "film", "frames.txt"), encoding="utf-8") as f:
            film = [(os.path.join(work, "film", png), int(ms) / 1000)
                    for png, _, ms in (line.split() for line in f)]
        # The show: four pictures of 150 s each; a snapshot at each.
        with open(os.path.join(work, "LANG.TXT"), "w", encoding="ascii") as f:
            for pcx in ("TITEL.PCX", "FARBEN.PCX", "DIAGRAMM.PCX", "EGA.PCX"):
                f.write(f"{pcx} 150\n")
        snaps = []
        for i in range(4):
            snaps += ["--snapshot", f"{i * 150000 + 1000}:show{i}.png"]
        subprocess.run([pcrun, *snaps, "--", "diaschau", "LANG.TXT"], cwd=work, check=True)
        show = [(os.path.join(work, f"show{i}.png"), 150.0) for i in range(4)]

        print(f"{'case':32} {'ours s':>8} {'ffmpeg s':>9} {'ratio':>6}")
        for label, frames, ours in (
                ("film (8.6 s, 44 screens)", film,
                 lambda out: [vsf, "export", "DEMO.VSF", out]),
                ("show (10 min, 4 pictures)", show,
                 lambda out: [pcrun, "--video", out, "--", "diaschau", "LANG.TXT"])):
            listing = concat_list(work, frames)
            for ending in ENCODERS:
                out = os.path.join(work, "ours" + ending)
                t_ours = best_of(rounds, lambda: subprocess.run(ours(out), cwd=work, check=True))
                t_ffmpeg = best_of(rounds, lambda: ffmpeg(listing, os.path.join(work, "ffmpeg" + ending),
                                                          ending))
                print(f"{label + ' ' + ending:32} {t_ours:8.3f} {t_ffmpeg:9.3f} "
                      f"{t_ffmpeg / t_ours:6.1f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
