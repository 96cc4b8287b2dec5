#pragma once
#include "pc/far_ptr.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pc {

class Machine;
class Memory;
class Vga;

struct CursorInfo {
    uint8_t col = 0, row = 0;
    uint8_t start = 6, end = 7; // scan lines; start bit 5 (0x20) hides it
};

// The video BIOS (INT 10h) for the text modes 2, 3 (colour, B800h) and 7
// (monochrome, B000h), 80 x 25, eight pages of 4 KB on colour. The state
// lives where the BIOS keeps it: mode, cursors and shape in the BIOS data
// area, cells in video memory.
//
// The services that change the screen end with a safe point, as every call
// into the PC does. The queries (the const members) only read: they deliver
// no tick and no key, so a host may call them while it draws.
class Video {
  public:
    static constexpr int kCols = 80, kRows = 25;

    // The BIOS's state in `mem`, graphics modes on `vga`; the services end
    // with a safe point of `m`.
    Video(Machine& m, Memory& mem, Vga& vga);

    // 00h. Text modes clear the screen; graphics modes go to the VGA.
    void set_mode(uint8_t mode);
    // 0Fh
    struct ModeInfo {
        uint8_t mode, cols, page;
    };
    ModeInfo get_mode() const;
    // 01h. Start and end scan line; start bit 5 hides the cursor.
    void set_cursor_shape(uint8_t start, uint8_t end);
    // 02h, 03h. Positions outside the screen are pulled into it.
    void set_cursor(uint8_t page, uint8_t col, uint8_t row);
    CursorInfo get_cursor(uint8_t page) const;
    // 05h
    void set_active_page(uint8_t page);
    // 06h, 07h. Lines 0 clears the window.
    void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right);
    void scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right);
    // 08h: character in the low byte, attribute in the high byte.
    uint16_t read_char_attr(uint8_t page) const;
    // 09h, 0Ah: at the cursor, which does not move.
    void write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);
    void write_char(uint8_t page, uint8_t ch, uint16_t count);
    // 0Eh: at the cursor of the active page; CR, LF, BS and BEL act, other
    // characters keep the cell's attribute; scrolls at the bottom.
    void teletype(uint8_t ch);
    // 13h with AL bit 0 set (cursor moves): like teletype, each character
    // written in `attr`.
    void write_string(uint8_t page, uint8_t attr, std::span<const uint8_t> text);

    bool is_text_mode() const;
    bool is_mono() const;
    uint8_t mode() const;
    uint8_t active_page() const;
    // First cell of a text page in video memory.
    FarPtr text_page(uint8_t page) const;
    // The cells of the active page, character then attribute, 4000 bytes.
    std::span<const uint8_t> text_cells() const;

    // True once a program has touched the screen other than through the
    // teletype: a mode set, a cursor placement, a scroll, a cell write
    // through the BIOS or a write into video memory. Until then the screen is
    // a line console.
    bool screen_taken() const;

  private:
    Machine& m_;
    Memory& mem_;
    Vga& vga_;
    bool taken_ = false;
    std::vector<uint8_t> tty_image_; // the page as the teletype last left it
    void put_cell(uint8_t page, uint8_t col, uint8_t row, uint8_t ch, int attr);
    void scroll(uint8_t page, bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                uint8_t bottom, uint8_t right);
    void tty_char(uint8_t page, uint8_t ch, int attr);
    void remember_tty_image();
    void apply_mode(uint8_t requested);
};

} // namespace pc
