#pragma once
#include "pc/machine.h"

#include <cstddef>
#include <cstdint>

namespace player {

// The text screen's cells, straight in the video buffer, and the cursor and
// scrolling through the video BIOS. Positions are pulled into the screen (a
// column above 79 counts as 79, a row above 24 as 24); a run of cells goes on
// in buffer order, past column 79 onto the next row, and ends at the last
// cell of the page. On a colour adapter every cell waits for a horizontal
// retrace, so that CGA cards show no snow.

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenCols * kScreenRows;

struct CursorShape {
    int16_t first = 6;
    int16_t last = 7;
    int16_t hidden = 0; // -1 = hidden
};

struct CursorPos {
    int x = 0;
    int y = 0;
};

// The buffer of the page the BIOS shows: B000h on a monochrome adapter,
// otherwise B800h plus 4 KB for each page above page 0.
pc::FarPtr cell_buffer(pc::Machine& m);

// `cells` holds count pairs of character and attribute.
void cell_read(pc::Machine& m, int x, int y, int count, uint8_t* cells);
void cell_write(pc::Machine& m, int x, int y, int count, const uint8_t* cells);
void cell_write_text_attr(pc::Machine& m, int x, int y, int count, const uint8_t* text,
                          uint8_t attr);
// Characters only: every cell keeps its attribute.
void cell_write_text(pc::Machine& m, int x, int y, int count, const uint8_t* text);
void cell_fill(pc::Machine& m, int x, int y, int count, uint8_t ch, uint8_t attr);
void cell_fill_attr(pc::Machine& m, int x, int y, int count, uint8_t attr);

// Scrolls the rectangle from (left, top) to (right, bottom) by `lines` rows,
// the freed rows blank in fill_attr. (0, 0, -1, -1) clears the whole screen
// whatever the line count; otherwise a line count of 0 does nothing and one
// above 25 counts as 25.
void cell_scroll_up(pc::Machine& m, int left, int top, int right, int bottom, int lines,
                    uint8_t fill_attr);
void cell_scroll_down(pc::Machine& m, int left, int top, int right, int bottom, int lines,
                      uint8_t fill_attr);

// Page 0.
CursorPos cell_cursor_get(pc::Machine& m);
void cell_cursor_set(pc::Machine& m, int x, int y);
// A hidden cursor goes to the BIOS as scan-line value 2000h.
void cell_cursor_shape(pc::Machine& m, const CursorShape& shape);

// Through the BIOS teletype at the cursor: CR, LF, backspace and bell act,
// the screen scrolls at the bottom.
void cell_teletype(pc::Machine& m, const uint8_t* text, size_t length);

} // namespace player
