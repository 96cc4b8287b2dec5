#pragma once
#include "pc/machine.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace headless_test {

// A character and its attribute into the cell at (col, row) of text page 0.
inline void put(pc::Machine& m, int col, int row, uint8_t ch, uint8_t attr = 0x07) {
    const pc::FarPtr cell = m.video.text_page(0) + uint16_t((row * 80 + col) * 2);
    m.mem.write8(cell, ch);
    m.mem.write8(cell + 1, attr);
}

// The whole of a file a snapshot wrote.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace headless_test
