#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"

#include <cstdint>

namespace player {

// Framed pop-up windows over the text screen, nested up to ten deep: a title
// row and a footer row, each cut off from the body by a separator line. A
// nested window opens by default 3 columns right of and 2 rows below the one
// it was opened from; the first is centred.

// The caller's record of a window: the left and top frame edge (negative for
// the default position) and the body's size. The window is w + 6 columns
// wide and h + 8 rows high.
struct win_rect {
    int16_t x = -1;
    int16_t y = -1;
    int16_t w = 0;
    int16_t h = 0;
};

// Widens the body to its captions, places the window (writing x, y and w
// back), saves the screen under it and the bottom row, and draws it; the
// cursor is left at the end of the footer's row.
void win_open(pc::Machine& m, win_rect& rect, const CountedString& title,
              const CountedString& footer, uint8_t frame_attr);
// A cyan-framed window at (x, y) sized to the text, whose lines (separated by
// 60h) stand in the body with a blank row above and below.
void win_open_text(pc::Machine& m, win_rect& rect, int16_t x, int16_t y, const CountedString& title,
                   const CountedString& text, const CountedString& footer);
// Removes the most recent window; rect is not looked at.
void win_close(pc::Machine& m, win_rect& rect);

int win_depth(pc::Machine& m);

} // namespace player
