"""The colour a terminal shows in each cell, read from what was sent to it
(SGR colours, cursor positions, block symbols), and the same grid made from
a picture by Pillow."""
import re

from PIL import Image

# How much of a cell the foreground covers, for the block symbols.
COVERAGE = {" ": 0.0, "\u2588": 1.0, "\u2580": 0.5, "\u2590": 0.5, "\u2594": 0.125,
            "\u2595": 0.125, "\u2591": 0.25, "\u2592": 0.5, "\u2593": 0.75}
COVERAGE.update({chr(0x2580 + k): k / 8 for k in range(1, 9)})  # lower eighths
COVERAGE.update({chr(0x2588 + k): (8 - k) / 8 for k in range(1, 8)})  # left eighths
COVERAGE.update({c: 0.25 for c in "\u2596\u2597\u2598\u259d"})
COVERAGE.update({c: 0.5 for c in "\u259a\u259e"})
COVERAGE.update({c: 0.75 for c in "\u2599\u259b\u259c\u259f"})

# The 256-colour palette: 16 VGA-like colours, the 6x6x6 cube, the greys.
BASE16 = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
          (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
          (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
LEVELS = [0, 95, 135, 175, 215, 255]


def indexed(n):
    if n < 16:
        return BASE16[n]
    if n < 232:
        n -= 16
        return (LEVELS[n // 36], LEVELS[n // 6 % 6], LEVELS[n % 6])
    g = 8 + 10 * (n - 232)
    return (g, g, g)


CSI = re.compile(r"\x1b\[([0-9;?]*)([ -/]*[@-~])|\x1b[P_\]].*?\x1b\\|\x1b.")


def apply_sgr(params, fg, bg, reverse):
    p = [int(x) if x else 0 for x in params.split(";")] if params else [0]
    i = 0
    while i < len(p):
        n = p[i]
        if n == 0:
            fg = bg = None
            reverse = False
        elif n == 7:
            reverse = True
        elif n == 27:
            reverse = False
        elif n in (38, 48) and i + 1 < len(p):
            if p[i + 1] == 2 and i + 4 < len(p):
                c = tuple(p[i + 2:i + 5])
                i += 4
            elif p[i + 1] == 5 and i + 2 < len(p):
                c = indexed(p[i + 2])
                i += 2
            else:
                c = None
            if n == 38:
                fg = c
            else:
                bg = c
        elif n == 39:
            fg = None
        elif n == 49:
            bg = None
        elif 30 <= n <= 37:
            fg = indexed(n - 30)
        elif 40 <= n <= 47:
            bg = indexed(n - 40)
        elif 90 <= n <= 97:
            fg = indexed(n - 90 + 8)
        elif 100 <= n <= 107:
            bg = indexed(n - 100 + 8)
        i += 1
    return fg, bg, reverse


def cells(text, cols=80, rows=25):
    """grid[row][col] = (character, fg, bg), colours as (r, g, b) or None for
    the terminal's own. Lines end rows as in capture-pane output."""
    grid = [[(" ", None, None)] * cols for _ in range(rows)]
    row = col = 0
    fg = bg = None
    reverse = False
    pos = 0
    for m in CSI.finditer(text + "\x1b[0m"):
        for ch in text[pos:m.start()]:
            if ch == "\n":
                row, col = row + 1, 0
            elif ch == "\r":
                col = 0
            elif ch >= " " and row < rows and col < cols:
                grid[row][col] = (ch, bg, fg) if reverse else (ch, fg, bg)
                col += 1
        pos = m.end()
        if m.group(2) == "m":
            fg, bg, reverse = apply_sgr(m.group(1), fg, bg, reverse)
        elif m.group(2) == "J" and m.group(1) == "2":
            # Erased cells take the background in force.
            grid = [[(" ", None, bg)] * cols for _ in range(rows)]
        elif m.group(2) == "H":
            p = (m.group(1) or "1;1").split(";")
            row, col = int(p[0] or 1) - 1, int(p[1] if len(p) > 1 and p[1] else 1) - 1
    return grid


def shown(cell, default=(0, 0, 0)):
    """The colour the eye sees in a cell."""
    ch, fg, bg = cell
    fg, bg = fg or default, bg or default
    k = COVERAGE.get(ch, 0.5)
    return tuple(f * k + b * (1 - k) for f, b in zip(fg, bg))


def reference(png, cols, rows):
    """The picture scaled to cols x rows cells by Pillow."""
    img = Image.open(png).convert("RGB").resize((cols, rows), Image.BOX)
    return [[img.getpixel((x, y)) for x in range(cols)] for y in range(rows)]


def mean_difference(grid, ref, col0, row0):
    """Mean distance in RGB between the cells from (col0, row0) on and the
    reference grid."""
    total = 0.0
    for y, ref_row in enumerate(ref):
        for x, want in enumerate(ref_row):
            got = shown(grid[row0 + y][col0 + x])
            total += sum((a - b) ** 2 for a, b in zip(got, want)) ** 0.5
    return total / (len(ref) * len(ref[0]))
