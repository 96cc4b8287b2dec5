#!/usr/bin/env python3
"""The last screen of an asciicast (or of raw terminal output with --raw)
as an 80 x 25 terminal shows it, through pyte: 25 lines of text, a line
"cursor X Y" (or "cursor hidden"), then 25 lines of each cell's colours, FG/BG in hex."""
import json
import sys

import pyte


def main():
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    if sys.argv[1] == "--raw":
        with open(sys.argv[2], "rb") as f:
            stream.feed(f.read())
    else:
        with open(sys.argv[1], encoding="utf-8") as f:
            json.loads(f.readline())
            for line in f:
                _, code, data = json.loads(line)
                if code == "o":
                    stream.feed(data.encode("utf-8"))
    out = sys.stdout
    for row in screen.display:
        out.write(row + "\n")
    if screen.cursor.hidden:
        out.write("cursor hidden\n")
    else:
        out.write("cursor %d %d\n" % (screen.cursor.x, screen.cursor.y))
    for y in range(25):
        line = screen.buffer[y]
        out.write(" ".join("%s/%s" % (line[x].fg, line[x].bg) for x in range(80)) + "\n")


main()
