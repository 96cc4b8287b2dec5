#pragma once
#include "host/terminal/raw_terminal.h"

namespace host {

// What a terminal may sensibly say about itself. A terminal (or whatever
// pretends to be one on the other side of the pty) can answer any number;
// one out of these bounds is taken as no answer at all, so that nothing
// downstream (libchafa's canvas above all) is ever asked for an absurd size.
constexpr int kMaxTermCols = 1024, kMaxTermRows = 512; // text area in cells
constexpr int kMaxCellPx = 256;                        // one cell, each side
constexpr int kMaxAreaPx = 16384;                      // text area, each side
constexpr int kMaxPicturePx = 4096;                    // a picture sent, each side
constexpr int kMaxColours = 1 << 24;                   // terminfo's colors

inline bool term_size_sane(TermSize s) {
    return s.cols >= 1 && s.cols <= kMaxTermCols && s.rows >= 1 && s.rows <= kMaxTermRows;
}
inline bool cell_px_sane(int w, int h) {
    return w >= 1 && w <= kMaxCellPx && h >= 1 && h <= kMaxCellPx;
}
inline bool area_px_sane(int w, int h) {
    return w >= 1 && w <= kMaxAreaPx && h >= 1 && h <= kMaxAreaPx;
}

// The terminal's size as the kernel reports it, 80 x 25 where that is out of
// bounds.
inline TermSize sane_term_size(TermSize s) {
    return term_size_sane(s) ? s : TermSize{80, 25};
}

} // namespace host
