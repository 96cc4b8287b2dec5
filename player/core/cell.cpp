/*
 * Reads, writes and fills runs of text cells straight in the video buffer, and hands cursor,
 * scrolling and teletype output to the video BIOS. Each cell function turns its position into a
 * Run cut to the page and walks it with each_cell, which has in_retrace time every access on a
 * colour adapter; on monochrome, cell_read and cell_write copy the run as one block instead. Cells
 * go to the page being shown, the cursor functions to page 0.
 */
#include "player/core/cell.h"

#include "pc/memory.h"
#include "pc/video.h"

#include <algorithm>

namespace player {

namespace {

constexpr uint16_t kCrtStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x01;

// The positions are 16-bit unsigned on the PC: a negative one is a large one.
int clamp_col(int x) {
    return (x < 0 || x > kScreenCols - 1) ? kScreenCols - 1 : x;
}
int clamp_row(int y) {
    return (y < 0 || y > kScreenRows - 1) ? kScreenRows - 1 : y;
}

bool is_mono(pc::Machine& m) {
    return (m.equipment() & 0x30) == 0x30;
}

// The run from (x, y): its first byte in the buffer and how many cells of it
// lie on the page.
struct Run {
    pc::FarPtr at;
    int count;
};

// The count is cut to what is left of the page and never falls below 0: from (78, 24), cell 1998,
// a count of 5 becomes 2.
Run run_at(pc::Machine& m, int x, int y, int count) {
    int first = clamp_row(y) * kScreenCols + clamp_col(x);
    Run r{cell_buffer(m) + uint16_t(first * 2), std::clamp(count, 0, kScreenCells - first)};
    return r;
}

// One cell access on a colour adapter: after the retrace in progress, at the
// start of the next one, with interrupts off.
template <typename Move> void in_retrace(pc::Machine& m, Move move) {
    // Lets a retrace already under way run out, since too little of it may be left for the access.
    while (m.in8(kCrtStatus) & kRetrace) {
    }
    // Interrupts go off before the wait for the next retrace, so that no handler can run between
    // seeing its start and the access. They come back on only if the caller had them on.
    bool was_enabled = m.interrupts_enabled();
    m.cli();
    while (!(m.in8(kCrtStatus) & kRetrace)) {
    }
    move();
    if (was_enabled) m.sti();
}

// Calls cell(i, address) for every cell of the run, under the retrace rule of
// the adapter.
template <typename Cell> void each_cell(pc::Machine& m, const Run& r, Cell cell) {
    bool mono = is_mono(m);
    for (int i = 0; i < r.count; ++i) {
        pc::FarPtr p = r.at + uint16_t(i * 2);
        if (mono) {
            cell(i, p);
        } else {
            in_retrace(m, [&] { cell(i, p); });
        }
    }
}

void scroll(pc::Machine& m, bool up, int left, int top, int right, int bottom, int lines,
            uint8_t attr) {
    // Tested before clamping, which would turn (-1, -1) into (79, 24) and lose the sign that the
    // line count is to be ignored. The BIOS service blanks the window when given 0 lines.
    if (left == 0 && top == 0 && right == -1 && bottom == -1) {
        top = left = 0;
        bottom = kScreenRows - 1;
        right = kScreenCols - 1;
        lines = 0;
    } else {
        // A count of 0 has to stop here, because the BIOS would clear the window for it. The upper
        // limit keeps the count within a byte, where 256 would become 0.
        if (lines <= 0) return;
        lines = std::min(lines, kScreenRows);
        top = clamp_row(top);
        bottom = clamp_row(bottom);
        left = clamp_col(left);
        right = clamp_col(right);
    }
    if (up) {
        m.video.scroll_up(uint8_t(lines), attr, uint8_t(top), uint8_t(left), uint8_t(bottom),
                          uint8_t(right));
    } else {
        m.video.scroll_down(uint8_t(lines), attr, uint8_t(top), uint8_t(left), uint8_t(bottom),
                            uint8_t(right));
    }
}

} // namespace

pc::FarPtr cell_buffer(pc::Machine& m) {
    if (is_mono(m)) return {pc::map::kMonoTextSeg, 0};
    uint8_t page = m.video.get_mode().page & 7;
    return {pc::map::kColourTextSeg, uint16_t(page * 0x1000)};
}

void cell_read(pc::Machine& m, int x, int y, int count, uint8_t* cells) {
    Run r = run_at(m, x, y, count);
    if (is_mono(m)) {
        m.mem.copy_out(cells, r.at, size_t(r.count) * 2);
        return;
    }
    each_cell(m, r, [&](int i, pc::FarPtr p) {
        cells[i * 2] = m.mem.read8(p);
        cells[i * 2 + 1] = m.mem.read8(p + 1);
    });
}

void cell_write(pc::Machine& m, int x, int y, int count, const uint8_t* cells) {
    Run r = run_at(m, x, y, count);
    if (is_mono(m)) {
        m.mem.copy_in(r.at, cells, size_t(r.count) * 2);
        return;
    }
    each_cell(m, r, [&](int i, pc::FarPtr p) {
        // Character low, attribute high: 'A' in attribute 1Fh is written as the word 1F41h, both
        // bytes in one retrace.
        m.mem.write16(p, uint16_t(cells[i * 2] | cells[i * 2 + 1] << 8));
    });
}

void cell_write_text_attr(pc::Machine& m, int x, int y, int count, const uint8_t* text,
                          uint8_t attr) {
    each_cell(m, run_at(m, x, y, count),
              [&](int i, pc::FarPtr p) { m.mem.write16(p, uint16_t(text[i] | attr << 8)); });
}

void cell_write_text(pc::Machine& m, int x, int y, int count, const uint8_t* text) {
    each_cell(m, run_at(m, x, y, count), [&](int i, pc::FarPtr p) { m.mem.write8(p, text[i]); });
}

void cell_fill(pc::Machine& m, int x, int y, int count, uint8_t ch, uint8_t attr) {
    uint16_t cell = uint16_t(ch | attr << 8);
    each_cell(m, run_at(m, x, y, count), [&](int, pc::FarPtr p) { m.mem.write16(p, cell); });
}

void cell_fill_attr(pc::Machine& m, int x, int y, int count, uint8_t attr) {
    each_cell(m, run_at(m, x, y, count), [&](int, pc::FarPtr p) { m.mem.write8(p + 1, attr); });
}

void cell_scroll_up(pc::Machine& m, int left, int top, int right, int bottom, int lines,
                    uint8_t fill_attr) {
    scroll(m, true, left, top, right, bottom, lines, fill_attr);
}

void cell_scroll_down(pc::Machine& m, int left, int top, int right, int bottom, int lines,
                      uint8_t fill_attr) {
    scroll(m, false, left, top, right, bottom, lines, fill_attr);
}

CursorPos cell_cursor_get(pc::Machine& m) {
    pc::CursorInfo c = m.video.get_cursor(0);
    return {c.col, c.row};
}

void cell_cursor_set(pc::Machine& m, int x, int y) {
    // Clamped before narrowing to a byte; otherwise column 256 would become 0 instead of 79.
    m.video.set_cursor(0, uint8_t(clamp_col(x)), uint8_t(clamp_row(y)));
}

void cell_cursor_shape(pc::Machine& m, const CursorShape& shape) {
    if (shape.hidden == -1) {
        // Bit 5 of the start line hides the cursor; the scan lines in `shape` are not used.
        m.video.set_cursor_shape(0x20, 0x00);
    } else {
        m.video.set_cursor_shape(uint8_t(shape.first), uint8_t(shape.last));
    }
}

void cell_teletype(pc::Machine& m, const uint8_t* text, size_t length) {
    // Each character is a BIOS call with its own safe point, and teletype output does not count as
    // taking the screen.
    for (size_t i = 0; i < length; ++i) m.video.teletype(text[i]);
}

} // namespace player
