#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vsf {

// The PC's 80 x 25 text screen as a film leaves it: cells (code page 437
// character, attribute), the cursor and its shape byte as a REC_CURSOR_SHAPE
// record gives it.
struct PcCell {
    uint8_t ch = ' ', attr = 0x07;
    bool operator==(const PcCell&) const = default;
};

struct PcScreen {
    static constexpr int kCols = 80, kRows = 25, kCells = kCols * kRows;
    // What the player shows before a film's first record: blanks in
    // attribute 07h, the cursor at (0, 0) with underline shape 67h.
    std::array<PcCell, kCells> cells{};
    uint8_t cursor_col = 0, cursor_row = 0;
    uint8_t shape = 0x67;
    bool operator==(const PcScreen&) const = default;

    PcCell& at(int col, int row) { return cells[size_t(row * kCols + col)]; }
    const PcCell& at(int col, int row) const { return cells[size_t(row * kCols + col)]; }
};

} // namespace vsf
