/*
 * Works out the block of cells a picture fills, and its pixel size for the image protocols. Both
 * functions are plain arithmetic on the sizes passed in, and a terminal size that fails its check
 * yields an all-zero place.
 */
#include "host/terminal/picture_layout.h"

#include "host/picture_fit.h"
#include "host/terminal/term_limits.h"

#include <algorithm>

namespace host {

PicturePlace place_symbols(TermSize room) {
    PicturePlace p;
    if (!term_size_sane(room)) return p;
    // 4:3 with cells of 1:2 is 8 columns to 3 rows.
    p.rows = std::min(room.rows, std::max(1, room.cols * 3 / 8));
    // The added 1 rounds to the nearest column: 25 rows give 201 / 3 = 67.
    p.cols = std::clamp((p.rows * 8 + 1) / 3, 1, room.cols);
    p.col = (room.cols - p.cols) / 2;
    p.row = (room.rows - p.rows) / 2;
    return p;
}

PicturePlace place_pixels(int src_w, int src_h, TermSize room, PixelSize area, bool spare_last_row,
                          int height_step) {
    PicturePlace p;
    if (!term_size_sane(room)) return p;
    // Asking for at least one pixel per column and row keeps both cell sizes above zero, since
    // they are divisors below.
    const bool known = area_px_sane(area.w, area.h) && area.w >= room.cols && area.h >= room.rows &&
                       cell_px_sane(area.w / room.cols, area.h / room.rows);
    int cell_w = known ? area.w / room.cols : 8;
    int cell_h = known ? area.h / room.rows : 16;
    int rows = std::max(1, room.rows - (spare_last_row && room.rows > 1 ? 1 : 0));
    FitRect r = fit_picture(src_w, src_h, std::min(room.cols * cell_w, kMaxPicturePx),
                            std::min(rows * cell_h, kMaxPicturePx));
    if (height_step > 1 && r.h >= height_step) {
        const int h = r.h - r.h % height_step;
        // Needs the old height, so it comes before the assignment: 133 x 100 at step 6 becomes 127
        // x 96.
        r.w = r.w * h / r.h;
        r.h = h;
    }
    if (r.w <= 0 || r.h <= 0) return p;
    p.width_px = r.w;
    p.height_px = r.h;
    p.cols = std::min(room.cols, (r.w + cell_w - 1) / cell_w);
    p.rows = std::min(rows, (r.h + cell_h - 1) / cell_h);
    p.col = (room.cols - p.cols) / 2;
    p.row = (rows - p.rows) / 2;
    return p;
}

} // namespace host
