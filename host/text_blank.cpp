#include "host/text_blank.h"

#include "pc/video.h"

#include <cstddef>

namespace host {

bool text_blank_from(std::span<const uint8_t> cells, int col, int row) {
    const size_t from = (size_t(row) * pc::Video::kCols + size_t(col)) * 2;
    for (size_t i = from; i + 1 < cells.size(); i += 2) {
        const uint8_t ch = cells[i], attr = cells[i + 1];
        // The background's bits, with the blink bit, which shows as a bright
        // background where blinking is off.
        if ((ch != 0x00 && ch != 0x20 && ch != 0xFF) || (attr & 0xF0) != 0) return false;
    }
    return true;
}

} // namespace host
