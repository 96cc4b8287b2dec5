#pragma once
#include <cstdint>

namespace pc {

// A real-mode address. Segment and offset stay apart so that a program can
// keep and compare far pointers the way it did on the PC.
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;

    constexpr uint32_t linear() const { return (uint32_t(seg) << 4) + off; }
    constexpr bool is_null() const { return seg == 0 && off == 0; }
    constexpr FarPtr operator+(uint16_t n) const { return {seg, uint16_t(off + n)}; }
    constexpr bool operator==(const FarPtr&) const = default;
};

} // namespace pc
