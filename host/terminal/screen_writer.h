#pragma once
#include "host/terminal/screen_diff.h"
#include "host/terminal/sgr.h"
#include "host/terminal/term_writer.h"

#include <cstdint>
#include <span>
#include <string>

namespace host {

struct TermCursor {
    bool visible = true;
    int col = 0, row = 0;
    CursorShape shape = CursorShape::Underline;
    bool operator==(const TermCursor&) const = default;
};

// The terminal cursor for the PC's: hidden when the start line has bit 5 set
// or lies below the end line, a block when it covers half the character cell
// or more (8 lines on colour, 14 on monochrome), an underline otherwise.
TermCursor term_cursor(uint8_t col, uint8_t row, uint8_t start, uint8_t end, bool mono);

// Turns runs of changed cells and the cursor into bytes for the terminal,
// remembering the rendition, character set and cursor it has set so as to
// send only what changes, each change by its shortest sequence.
class ScreenWriter {
  public:
    ScreenWriter(const TermCaps& caps, int cols) : caps_(caps), cols_(cols) {}

    // The terminal's state is unknown: set everything afresh next time.
    void forget();
    // Where the screen's top-left cell stands on the terminal.
    void set_origin(int col, int row) {
        origin_col_ = col;
        origin_row_ = row;
    }

    // `cells` is the whole screen, character and attribute bytes, `cols`
    // wide.
    void draw(std::string& out, std::span<const uint8_t> cells, std::span<const CellRun> runs,
              bool mono);
    // Puts the cursor where `c` says; `room_cols` x `room_rows` is the part
    // of the screen the terminal shows, outside which the cursor is hidden.
    void cursor(std::string& out, const TermCursor& c, int room_cols, int room_rows);

    bool shape_changed() const { return shape_sent_; }

  private:
    TermCaps caps_;
    int cols_;
    int origin_col_ = 0, origin_row_ = 0;
    int attr_ = -1; // attribute | mono << 8 in force, -1 unknown
    Rendition rendition_;
    int acs_ = -1; // the alternate character set is in: 1, out: 0, unknown: -1
    int at_col_ = -1, at_row_ = -1;
    int visible_ = -1;
    int shape_ = -1;
    bool shape_sent_ = false;
    void move(std::string& out, int col, int row);
    void show_cursor(std::string& out, bool visible);
    void put_char(std::string& out, uint8_t ch);
};

// A character of line output: UTF-8, or without it the ASCII stand-in.
void append_line_char(std::string& out, uint8_t ch, const TermCaps& caps);

} // namespace host
