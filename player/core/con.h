#pragma once
#include "pc/machine.h"
#include "player/core/cell.h"
#include "player/core/counted_string.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace player {

// The player's console: cells at a column and row, the cursor, frames and
// rectangles (con_), plain text at the cursor through the BIOS teletype
// (line_), keys and the millisecond clock (key_, clock_ms). Positions are
// pulled into the screen by the cell service.

// Key codes: the character of a key that delivers one, otherwise 256 plus the
// scan code. Ctrl-Break is 256.
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_F1 = 256 + 0x3B;
constexpr uint16_t KEY_F10 = 256 + 0x44;

// The console's state in one run: the adapter (colour or monochrome) read
// at start, the cursor-shape record, the one-key buffer and the idle hook.
struct ConState {
    explicit ConState(pc::Machine& m);
    bool colour = true;
    CursorShape shape;
    struct KeyBuffer {
        uint8_t ch = 0;
        uint8_t scan = 0;
        bool empty = true;
    } key;
    void (*idle_hook)(pc::Machine&) = nullptr;
};

// The attribute to use on this display: unchanged on colour; on monochrome
// any foreground colour becomes white and any background colour white.
uint8_t con_attr(pc::Machine& m, uint8_t a);

// All 2000 cells blank in attribute 7 (not mapped); the cursor stays.
void con_clear(pc::Machine& m);
void con_goto(pc::Machine& m, int x, int y);
// High nibble first scan line, low nibble last (counted for an 8-line cell,
// translated for the monochrome adapter's 14 lines); FFh hides the cursor.
void con_cursor_shape(pc::Machine& m, uint8_t shape);

// The attribute arguments pass through con_attr.
void con_fill_cells(pc::Machine& m, int x, int y, int count, uint8_t ch, uint8_t attr);
void con_write_attr(pc::Machine& m, int x, int y, uint8_t attr, std::string_view text);
void con_write_attr(pc::Machine& m, int x, int y, uint8_t attr, const CountedString& s);
// Characters only: the cells keep their attributes.
void con_write_chars(pc::Machine& m, int x, int y, std::string_view text);
void con_write_chars(pc::Machine& m, int x, int y, const CountedString& s);
// A text with attribute escapes (01h and two hex digits, high nibble first)
// in attribute 7 until the first escape; escapes take no cell.
void con_write_escaped(pc::Machine& m, int x, int y, std::string_view text);
void con_write_escaped(pc::Machine& m, int x, int y, const CountedString& s);
// The number of cells con_write_escaped fills.
int con_visible_length(std::string_view text);
int con_visible_length(const CountedString& s);
// Columns x1 to x2 of rows y1 to y2, both inclusive, blank in attr.
void con_fill_rect(pc::Machine& m, int x1, int y1, int x2, int y2, uint8_t attr);
// Style 0 single lines, 1 double lines, 2 double horizontal and single
// vertical lines.
void con_frame(pc::Machine& m, int x1, int y1, int x2, int y2, int style, uint8_t attr);
// At the cursor, keeping the cell's attribute; the cursor moves on, from
// column 79 to column 0 of the next row, and on the last row back to its
// column 0 (no scrolling).
void con_putc(pc::Machine& m, uint8_t ch);

void line_write(pc::Machine& m, const char* text);
void line_newline(pc::Machine& m);
void line_write_ln(pc::Machine& m, const char* text);
void line_clear_home(pc::Machine& m);

// True if a key is waiting; takes it from the BIOS into the one-key buffer.
bool key_peek(pc::Machine& m);
// Waits for a key and returns its key code.
uint16_t key_read(pc::Machine& m);
// The key code of a waiting key, or 0.
uint16_t key_poll(pc::Machine& m);
// The character of a key code below 256, otherwise 0.
uint8_t key_char(uint16_t key);
// Called while key_read waits; none by default.
void key_set_idle_hook(pc::Machine& m, void (*hook)(pc::Machine&));

// The task kernel's millisecond clock, read as one value; 0 while the player
// is not registered with the kernel.
uint32_t clock_ms(pc::Machine& m);
// Tells the machine that the program's polling waits for the clock to gain
// `ms` more (or for a key), so that it may sleep until then.
void clock_wait_hint(pc::Machine& m, uint32_t ms);

// Copies n bytes from src to dst in PC memory, as a forward loop of byte
// moves would.
void far_copy(pc::Machine& m, pc::FarPtr dst, pc::FarPtr src, size_t n);

} // namespace player
