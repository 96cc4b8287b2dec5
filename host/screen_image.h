#pragma once
#include "host/text_colours.h"
#include "pc/machine.h"
#include "pc/vga.h"

#include <cstdint>
#include <span>

namespace host {

// The text screen as the adapter shows it: the active page's cells
// (character, attribute) and the cursor, through the video queries, which
// run nothing of the program.
struct TextScreen {
    int cols = 80, rows = 25;
    bool mono = false;
    std::span<const uint8_t> cells; // cols * rows * 2 bytes
    uint8_t cursor_col = 0, cursor_row = 0;
    uint8_t cursor_start = 6, cursor_end = 7;
};
TextScreen text_screen(pc::Machine& m);

// What the monitor shows right now, at the mode's own resolution: text modes
// drawn with the 8x16 font (640x400 for 80x25), graphics modes as the VGA
// scans them out. False when the mode cannot be drawn.
bool render_screen(pc::Machine& m, pc::Frame& out);

} // namespace host
