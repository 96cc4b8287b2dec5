#include "host/terminal/screen_writer.h"

#include "host/cp437.h"

namespace host {

TermCursor term_cursor(uint8_t col, uint8_t row, uint8_t start, uint8_t end, bool mono) {
    TermCursor c;
    c.col = col;
    c.row = row;
    int first = start & 0x1F, last = end & 0x1F;
    c.visible = !(start & 0x20) && first <= last;
    int cell_lines = mono ? 14 : 8;
    c.shape = (last - first + 1) * 2 >= cell_lines ? CursorShape::Block : CursorShape::Underline;
    return c;
}

void append_cursor_shape(std::string& out, const TerminalKind& kind, const CursorShape* shape) {
    // The PC's cursor blinks.
    if (kind.linux_console) {
        out += !shape ? "\x1b[?0c" : *shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
    } else {
        out += !shape ? "\x1b[0 q" : *shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
    }
}

void ScreenWriter::forget() {
    attr_ = -1;
    at_col_ = at_row_ = -1;
    visible_ = -1;
    shape_ = -1;
}

void ScreenWriter::move(std::string& out, int col, int row) {
    if (col == at_col_ && row == at_row_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
    at_col_ = col;
    at_row_ = row;
}

void ScreenWriter::show_cursor(std::string& out, bool visible) {
    if (visible_ == int(visible)) return;
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    visible_ = visible;
}

void ScreenWriter::draw(std::string& out, std::span<const uint8_t> cells,
                        std::span<const CellRun> runs, bool mono) {
    if (runs.empty()) return;
    // A cursor jumping about while cells are written flickers.
    show_cursor(out, false);
    for (const CellRun& run : runs) {
        if (size_t((run.row * cols_ + run.col + run.count) * 2) > cells.size()) continue;
        move(out, run.col, run.row);
        for (int i = 0; i < run.count; ++i) {
            size_t cell = size_t(run.row * cols_ + run.col + i) * 2;
            int attr = cells[cell + 1] | int(mono) << 8;
            if (attr != attr_) {
                append_sgr(out, cells[cell + 1], kind_, mono);
                attr_ = attr;
            }
            out += cp437_to_utf8(cells[cell]);
        }
        at_col_ += run.count;
        // After the last column the terminal waits to wrap; where the
        // cursor then stands differs between terminals.
        if (at_col_ >= cols_) at_col_ = at_row_ = -1;
    }
}

void ScreenWriter::cursor(std::string& out, const TermCursor& c, int room_cols, int room_rows) {
    bool visible = c.visible && c.col < room_cols && c.row < room_rows;
    if (visible && shape_ != int(c.shape)) {
        append_cursor_shape(out, kind_, &c.shape);
        shape_ = int(c.shape);
        shape_sent_ = true;
    }
    if (c.col < room_cols && c.row < room_rows) move(out, c.col, c.row);
    show_cursor(out, visible);
}

} // namespace host
