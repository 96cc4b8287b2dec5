#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// What a software interrupt carries between caller and handler. Most of the
// PC's services are reached as functions (see Machine); this frame is only
// for the vectors that programs hook themselves (1Bh, 1Ch, 23h, 24h, 6Fh),
// where caller and handler need not know each other.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
    bool carry = false;

    uint8_t al() const { return uint8_t(ax); }
    uint8_t ah() const { return uint8_t(ax >> 8); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
};

struct IntCall {
    Regs r;
    // Words the caller pushed before the INT, first argument first, for
    // services with a stack calling convention.
    std::vector<uint16_t> stack;
};

} // namespace pc
