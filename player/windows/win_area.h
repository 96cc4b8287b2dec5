#pragma once
#include "pc/machine.h"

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

// The stack is empty when a program starts: forget areas a run before this
// one left behind.
void win_area_reset();
bool win_area_empty();

} // namespace player
