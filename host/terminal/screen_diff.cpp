/*
 * Compares each new text screen with a remembered copy and returns the changed stretches. The copy
 * is updated as cells are compared, so a caller must send the runs it gets or call forget(). Cells
 * outside the clip are neither compared nor recorded.
 */
#include "host/terminal/screen_diff.h"

#include <algorithm>

namespace host {

ShownScreen::ShownScreen(int cols, int rows)
    : cols_(cols), rows_(rows), shown_(size_t(cols * rows), -1) {}

void ShownScreen::forget() {
    std::fill(shown_.begin(), shown_.end(), -1);
}

std::vector<CellRun> ShownScreen::update(std::span<const uint8_t> cells, int clip_cols,
                                         int clip_rows) {
    std::vector<CellRun> runs;
    int cols = std::clamp(clip_cols, 0, cols_);
    int rows = std::clamp(clip_rows, 0, rows_);
    // A short buffer yields no runs and leaves shown_ as it was.
    if (cells.size() < size_t(cols_ * rows_) * 2) return runs;
    for (int row = 0; row < rows; ++row) {
        CellRun* open = nullptr;
        for (int col = 0; col < cols; ++col) {
            size_t i = size_t(row * cols_ + col);
            int32_t cell = cells[i * 2] | cells[i * 2 + 1] << 8;
            if (shown_[i] == cell) continue;
            shown_[i] = cell;
            // With changes at columns 2 and 6 the gap is 6 - (2 + 1) = 3, so one run of 5 covers
            // both; at 2 and 7 it is 4 and a second run starts.
            if (open && col - (open->col + open->count) <= kMaxGap) {
                open->count = col - open->col + 1;
            } else {
                runs.push_back({row, col, 1});
                open = &runs.back();
            }
        }
    }
    return runs;
}

} // namespace host
