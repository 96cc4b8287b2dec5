#!/usr/bin/python3
"""Shows pictures written by Pillow and by a small encoder of this script
(Pillow writes no four-plane files) with `pcrun -- diaschau`, and compares
each snapshot pixel for pixel with Pillow's reading of the same file in the
colours the display shows: 6-bit DAC values for VGA, the 64 EGA colours for
640x350."""
import random
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image


def rle(row):
    out = bytearray()
    i = 0
    while i < len(row):
        v, n = row[i], 1
        while i + n < len(row) and n < 63 and row[i + n] == v:
            n += 1
        if n > 1 or v >= 0xC0:
            out.append(0xC0 | n)
        out.append(v)
        i += n
    return bytes(out)


def four_planes(width, height, pixel, palette):
    header = bytearray(128)
    header[0:4] = bytes([0x0A, 5, 1, 1])
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 96, 96)
    header[16:64] = bytes(palette)
    header[65] = 4
    struct.pack_into("<HH", header, 66, width // 8, 1)
    data = bytearray()
    for y in range(height):
        colours = [pixel(x, y) for x in range(width)]
        for p in range(4):
            row = bytearray(width // 8)
            for x, c in enumerate(colours):
                if (c >> p) & 1:
                    row[x // 8] |= 0x80 >> (x % 8)
            data += rle(row)
    return bytes(header) + bytes(data)


def vga(c):
    v = c >> 2
    return (v << 2) | (v >> 4)


def ega(c):
    return 0x55 * (c >> 6)


def pictures(folder):
    rnd = random.Random(437)
    made = []

    img = Image.new("P", (320, 200))
    img.putpalette([rnd.randrange(256) for _ in range(768)])
    img.putdata([((x // 7) ^ (y // 5)) % 256 if y < 120 else rnd.randrange(256)
                 for y in range(200) for x in range(320)])
    img.save(folder / "p256.pcx")
    made.append(("P256.PCX", vga, (320, 200)))

    grey = Image.new("L", (320, 200))
    grey.putdata([(x // 8 + y) % 256 for y in range(200) for x in range(320)])
    grey.save(folder / "grau.pcx")
    made.append(("GRAU.PCX", vga, (320, 200)))

    palette = [rnd.randrange(256) for _ in range(48)]
    (folder / "v16.pcx").write_bytes(four_planes(
        640, 480, lambda x, y: (x // 40 + y // 30 + (x == y)) % 16, palette))
    made.append(("V16.PCX", vga, (640, 480)))

    palette = [rnd.randrange(256) for _ in range(48)]
    (folder / "e16.pcx").write_bytes(four_planes(
        640, 350, lambda x, y: ((x * x + 4 * y * y) // 30000 + (x // 320)) % 16, palette))
    made.append(("E16.PCX", ega, (640, 350)))
    return made


def main():
    pcrun = str(Path(sys.argv[1]).resolve())
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp)
        for name, shown, size in pictures(folder):
            (folder / "show.txt").write_bytes(f"{name} 0\r\n".encode())
            snap = folder / (name + ".png")
            run = subprocess.run([pcrun, "--snapshot", f"300:{snap}", "--keys", "Esc@600",
                                  "--timeout", "5000", "--", "diaschau", "SHOW.TXT"],
                                 cwd=folder, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{name}: pcrun ended with {run.returncode}: {run.stderr}")
                failures += 1
                continue
            got = Image.open(snap).convert("RGB")
            want = Image.open(folder / name.lower()).convert("RGB")
            want = want.point(lambda c: shown(c))
            if got.size != size or want.size != size:
                print(f"{name}: sizes {got.size} and {want.size}, not {size}")
                failures += 1
                continue
            bad = [(x, y) for y in range(size[1]) for x in range(size[0])
                   if got.getpixel((x, y)) != want.getpixel((x, y))]
            if bad:
                x, y = bad[0]
                print(f"{name}: {len(bad)} pixels differ, first at {x},{y}: "
                      f"{got.getpixel((x, y))} not {want.getpixel((x, y))}")
                failures += 1
            else:
                print(f"{name}: {size[0]}x{size[1]} pixels match")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
