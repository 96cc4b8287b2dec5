#pragma once
#include "host/terminal/picture_queries.h"
#include "host/terminal/raw_terminal.h"

namespace host {

// Where the PC's picture goes on the terminal: a block of cells, and the
// picture's size in pixels for the pixel protocols.
struct PicturePlace {
    int col = 0, row = 0, cols = 0, rows = 0;
    int width_px = 0, height_px = 0;
    bool operator==(const PicturePlace&) const = default;
};

// In symbols: the monitor's 4:3 in cells twice as high as wide, as large as
// the terminal allows, centred.
PicturePlace place_symbols(TermSize room);

// In pixels: a src_w x src_h picture as the window shows it, fitted into the
// text area of `area` pixels (a cell of 8 x 16 when the terminal does not
// tell), centred to the cell. `spare_last_row` keeps the bottom row free: a
// terminal scrolls when an image reaches it. The height is a whole number of
// `height_step` pixels (sixel's bands of six: a terminal paints the rest of
// a last band that is cut short in its own background, a line under the
// picture), the width shrunk with it.
PicturePlace place_pixels(int src_w, int src_h, TermSize room, PixelSize area, bool spare_last_row,
                          int height_step = 1);

} // namespace host
