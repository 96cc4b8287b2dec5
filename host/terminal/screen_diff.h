#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace host {

// A stretch of cells on one row to send: columns col .. col+count-1.
struct CellRun {
    int row, col, count;
    bool operator==(const CellRun&) const = default;
};

// What the terminal shows of the PC's text screen, cell by cell, so that only
// changes are sent.
class ShownScreen {
  public:
    // Unchanged cells up to this many between two changes are sent again
    // rather than moving the cursor over them.
    static constexpr int kMaxGap = 3;

    ShownScreen(int cols, int rows);

    // The terminal's content is unknown (cleared, resized): every cell is
    // sent next time.
    void forget();

    // The runs of `cells` (character and attribute bytes, cols x rows) that
    // differ from what is shown, within the top-left `clip_cols` x
    // `clip_rows` of the screen that the terminal has room for; they count
    // as shown afterwards.
    std::vector<CellRun> update(std::span<const uint8_t> cells, int clip_cols, int clip_rows);

  private:
    int cols_, rows_;
    std::vector<int32_t> shown_; // character | attribute << 8, -1 unknown
};

} // namespace host
