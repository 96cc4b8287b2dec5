#pragma once
#include "pc/machine.h"

#include <array>
#include <cstdint>

namespace player {

// The last-in, first-out stack of saved screen areas, shared by the windows
// and the error window. Each area is a DOS memory block that holds the
// rectangle's cells and the cursor position from before it was drawn over.

constexpr uint8_t WIN_AREA_NO_FRAME = 0; // clear the whole rectangle
constexpr uint8_t WIN_AREA_SAVE_ONLY = 255;

// Saves the w x h cells from (x, y) and the cursor position, then draws: style
// 255 nothing, 0 blanks in fill_attr, 1 to 3 the frame of that style in
// frame_attr round blanks in fill_attr (all blanks when w or h is below 3).
// False, with nothing saved or drawn, when w or h is 0 or no memory is left.
bool win_area_open(pc::Machine& m, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t style,
                   uint8_t frame_attr, uint8_t fill_attr);
// Puts the most recent area and its cursor position back and frees it; false
// when the stack is empty.
bool win_area_close(pc::Machine& m);

// The stack's top; it starts empty with each run.
struct WinAreaState {
    pc::FarPtr head{};
};

bool win_area_empty(pc::Machine& m);

// Windows opened from one another, up to ten deep: each nested one opens by
// default 3 columns right of and 2 rows below the one it was opened from.
// `unsaved` counts the areas drawn over without a save (no memory was left),
// which closing then skips.
struct WinNesting {
    static constexpr int kDepthMax = 10;
    struct Position {
        int x = -1, y = -1;
    };
    int depth = 1;
    int unsaved = 0;
    std::array<Position, kDepthMax> defaults{};
};

// Where a kind of window goes when its caller names no position: centred
// round (centre_x, centre_y), and pushed back left and up so that x + w and
// y + h stay within right and bottom.
struct WinPlacement {
    int centre_x, centre_y, right, bottom;
};

// The position of a window of w x h at (x, y), a negative coordinate taking
// the default of this depth; the window becomes the newest of `n`.
WinNesting::Position win_nest(WinNesting& n, const WinPlacement& place, int x, int y, int w, int h);
// Closes the newest of `n`'s windows, `areas` saved screen areas of it.
void win_unnest(pc::Machine& m, WinNesting& n, int areas);

} // namespace player
