#pragma once
#include "pc/far_ptr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

// The first megabyte of the PC plus the 64 KB that FFFF:FFFF reaches.
// Everything a program addresses lives here: the vector table at 0:0, the
// BIOS data area at 40:0, DOS blocks, video memory at A000h/B000h/B800h and
// the handler stubs.
class Memory {
  public:
    static constexpr uint32_t kSize = 0x110000;

    Memory();
    // All bytes 0, as at power-on.
    void clear();

    uint8_t read8(uint32_t linear) const { return bytes_[linear % kSize]; }
    void write8(uint32_t linear, uint8_t v) { bytes_[linear % kSize] = v; }
    uint16_t read16(uint32_t linear) const;
    void write16(uint32_t linear, uint16_t v);
    uint32_t read32(uint32_t linear) const;
    void write32(uint32_t linear, uint32_t v);

    uint8_t read8(FarPtr p) const { return read8(p.linear()); }
    void write8(FarPtr p, uint8_t v) { write8(p.linear(), v); }
    uint16_t read16(FarPtr p) const { return read16(p.linear()); }
    void write16(FarPtr p, uint16_t v) { write16(p.linear(), v); }
    uint32_t read32(FarPtr p) const { return read32(p.linear()); }
    void write32(FarPtr p, uint32_t v) { write32(p.linear(), v); }
    FarPtr read_far(FarPtr p) const { return {read16(p + 2), read16(p)}; }
    void write_far(FarPtr p, FarPtr v);

    // Direct access for block moves. The span [p, p + n) must lie within
    // memory; callers keep to the 64 KB a segment reaches.
    uint8_t* at(FarPtr p) { return bytes_.data() + p.linear(); }
    const uint8_t* at(FarPtr p) const { return bytes_.data() + p.linear(); }
    uint8_t* at(uint32_t linear) { return bytes_.data() + linear; }
    const uint8_t* at(uint32_t linear) const { return bytes_.data() + linear; }

    // The block of n bytes at p, as far as it runs on in memory. An offset
    // wraps at 64 KB within its segment, so a block that passes its
    // segment's end comes back shorter than n: the rest lies at {p.seg, 0}.
    // No far pointer reaches past the end of memory.
    std::span<uint8_t> span(FarPtr p, size_t n) {
        return {bytes_.data() + p.linear(), std::min<size_t>(n, 0x10000u - p.off)};
    }
    std::span<const uint8_t> span(FarPtr p, size_t n) const {
        return {bytes_.data() + p.linear(), std::min<size_t>(n, 0x10000u - p.off)};
    }

    // Copies n bytes from src to dst as a loop of byte moves from the first
    // byte on would, offsets wrapping in their segments: a destination just
    // above an overlapping source repeats the source's first bytes.
    void move_forward(FarPtr dst, FarPtr src, size_t n);

    void copy_in(FarPtr dst, const void* src, size_t n);
    void copy_out(void* dst, FarPtr src, size_t n) const;
    void fill(FarPtr dst, uint8_t v, size_t n);

  private:
    std::vector<uint8_t> bytes_;
};

// Fixed places of the PC's memory map.
namespace map {
constexpr uint16_t kBiosDataSeg = 0x0040;
constexpr uint16_t kStubSeg = 0xF000;      // handler stubs, like BIOS ROM code
constexpr uint16_t kDosDataSeg = 0x0070;   // DOS's own variables (InDOS flag, ...)
constexpr uint16_t kPspSeg = 0x0100;       // the running program's PSP
constexpr uint16_t kFirstFreeSeg = 0x0110; // DOS arena starts after the PSP
constexpr uint16_t kArenaEndSeg = 0xA000;  // end of conventional memory
constexpr uint16_t kGraphicsSeg = 0xA000;
constexpr uint16_t kMonoTextSeg = 0xB000;
constexpr uint16_t kColourTextSeg = 0xB800;
} // namespace map

// BIOS data area offsets (segment 40h).
namespace bda {
constexpr uint16_t kEquipment = 0x10;
constexpr uint16_t kKbdHead = 0x1A;
constexpr uint16_t kKbdTail = 0x1C;
constexpr uint16_t kKbdBuffer = 0x1E; // 16 words, 15 usable
constexpr uint16_t kKbdBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kColumns = 0x4A;
constexpr uint16_t kPageSize = 0x4C;
constexpr uint16_t kPageStart = 0x4E;
constexpr uint16_t kCursorPos = 0x50;   // 8 pages, column then row
constexpr uint16_t kCursorShape = 0x60; // end line, then start line
constexpr uint16_t kActivePage = 0x62;
constexpr uint16_t kCrtcPort = 0x63;
constexpr uint16_t kTimerTicks = 0x6C;
constexpr uint16_t kMidnight = 0x70;
constexpr uint16_t kBreakFlag = 0x71;
constexpr uint16_t kRows = 0x84;
} // namespace bda

} // namespace pc
