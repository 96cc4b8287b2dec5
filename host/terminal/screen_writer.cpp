/*
 * Turns runs of cells and the wanted cursor into terminal output, sending a sequence only where
 * the remembered state differs. draw() hides the cursor, then moves to each run, sets the
 * rendition where the attribute changes and puts the characters; cursor() is called after it to
 * place the cursor and show it again. The remembered state holds only while nothing else writes to
 * the terminal, otherwise forget() must come first.
 */
#include "host/terminal/screen_writer.h"

#include "host/terminal/term_glyphs.h"
#include "pc/cp437.h"

namespace host {

TermCursor term_cursor(uint8_t col, uint8_t row, uint8_t start, uint8_t end, bool mono) {
    TermCursor c;
    c.col = col;
    c.row = row;
    int first = start & 0x1F, last = end & 0x1F;
    // Both end lines count. On a colour cell of 8 lines, 6 to 7 gives 2 * 2 = 4, an underline; 4
    // to 7 gives 4 * 2 = 8, just enough for a block.
    c.visible = !(start & 0x20) && first <= last;
    int cell_lines = mono ? 14 : 8;
    c.shape = (last - first + 1) * 2 >= cell_lines ? CursorShape::Block : CursorShape::Underline;
    return c;
}

void ScreenWriter::forget() {
    // rendition_ may stay stale, since draw() passes it on only while attr_ is not -1.
    attr_ = -1;
    acs_ = -1;
    at_col_ = at_row_ = -1;
    visible_ = -1;
    shape_ = -1;
}

void ScreenWriter::move(std::string& out, int col, int row) {
    if (col == at_col_ && row == at_row_) return;
    const bool known = at_col_ >= 0 && at_row_ >= 0;
    append_move(out, known ? origin_col_ + at_col_ : -1, known ? origin_row_ + at_row_ : -1,
                origin_col_ + col, origin_row_ + row, caps_);
    at_col_ = col;
    at_row_ = row;
}

void ScreenWriter::show_cursor(std::string& out, bool visible) {
    if (visible_ == int(visible)) return;
    append_cursor_visible(out, visible);
    visible_ = visible;
}

void ScreenWriter::draw(std::string& out, std::span<const uint8_t> cells,
                        std::span<const CellRun> runs, bool mono) {
    if (runs.empty()) return;
    // A cursor jumping about while cells are written flickers.
    show_cursor(out, false);
    for (const CellRun& run : runs) {
        // A run that ends past the buffer is skipped whole. With 80 columns, row 24, column 78,
        // count 2 needs (1920 + 78 + 2) * 2 = 4000 bytes.
        if (size_t((run.row * cols_ + run.col + run.count) * 2) > cells.size()) continue;
        move(out, run.col, run.row);
        for (int i = 0; i < run.count; ++i) {
            size_t cell = size_t(run.row * cols_ + run.col + i) * 2;
            // Bit 8 keeps the adapters apart: 07h is 007h on colour but 107h on monochrome.
            int attr = cells[cell + 1] | int(mono) << 8;
            if (attr != attr_) {
                const Rendition to = rendition_for(cells[cell + 1], caps_, mono);
                append_rendition(out, attr_ < 0 ? nullptr : &rendition_, to, caps_);
                rendition_ = to;
                attr_ = attr;
            }
            put_char(out, cells[cell]);
        }
        at_col_ += run.count;
        // After the last column the terminal waits to wrap; where the
        // cursor then stands differs between terminals.
        if (at_col_ >= cols_) at_col_ = at_row_ = -1;
    }
}

void append_line_char(std::string& out, uint8_t ch, const TermCaps& caps) {
    if (caps.utf8) {
        out += pc::cp437_to_utf8(ch);
    } else {
        out += ascii_glyph(ch).ascii;
    }
}

void ScreenWriter::put_char(std::string& out, uint8_t ch) {
    if (caps_.utf8) {
        out += pc::cp437_to_utf8(ch);
        return;
    }
    const AsciiGlyph g = ascii_glyph(ch);
    const bool acs = g.acs && caps_.has_acs(g.acs);
    // From -1 either value differs, so the first character after forget() sends a switch even to
    // turn the set off.
    if (int(acs) != acs_ && caps_.has(Cap::AcsOn)) {
        out += caps_.string(acs ? Cap::AcsOn : Cap::AcsOff);
        acs_ = acs;
    }
    out += acs ? caps_.acs[uint8_t(g.acs)] : g.ascii;
}

void ScreenWriter::cursor(std::string& out, const TermCursor& c, int room_cols, int room_rows) {
    bool visible = c.visible && c.col < room_cols && c.row < room_rows;
    if (visible && shape_ != int(c.shape)) {
        append_cursor_shape(out, caps_, &c.shape);
        shape_ = int(c.shape);
        shape_sent_ = true;
    }
    // A hidden cursor stays where the cells left it: nobody sees it, and
    // the next cells often go on from there.
    if (visible) move(out, c.col, c.row);
    show_cursor(out, visible);
}

} // namespace host
