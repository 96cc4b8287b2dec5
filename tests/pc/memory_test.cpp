/*
 * Checks how segment:offset pairs turn into positions in one flat memory (segment * 16 + offset),
 * and what happens at the end of a segment. Single reads and writes come first, then spans, which
 * stop at the segment's end, then block moves, which wrap there instead. The moves are judged
 * against a plain byte loop run on a second memory with the same contents.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Memory, FarPointersAddressTheSameBytes) {
    pc::Memory mem;
    mem.write16(pc::FarPtr{0xB800, 0x0010}, 0x1E41);
    EXPECT_EQ(mem.read16(pc::FarPtr{0xB801, 0x0000}), 0x1E41);
    EXPECT_EQ(mem.read8(0xB8010), 0x41);
    EXPECT_EQ(mem.read8(0xB8011), 0x1E);
    // Stored offset first, then segment, as an interrupt vector is laid out.
    mem.write_far(pc::FarPtr{0, 0x6F * 4}, pc::FarPtr{0x1234, 0x5678});
    EXPECT_EQ(mem.read16(0x6F * 4), 0x5678);
    EXPECT_EQ(mem.read16(0x6F * 4 + 2), 0x1234);
}

TEST(Memory, ReachesPastOneMegabyteAsFFFFFFFFDoes) {
    pc::Memory mem;
    // 0xFFFF * 16 + 0xFFFF = 0x10FFEF, the highest address a far pointer can name.
    mem.write8(pc::FarPtr{0xFFFF, 0xFFFF}, 7);
    EXPECT_EQ(mem.read8(0x10FFEF), 7);
}

TEST(Memory, SpanEndsAtItsSegmentsEnd) {
    pc::Memory mem;
    EXPECT_EQ(mem.span(pc::FarPtr{0x2000, 0x0010}, 100).size(), 100u);
    EXPECT_EQ(mem.span(pc::FarPtr{0x2000, 0xFFF0}, 100).size(), 16u);
    EXPECT_EQ(mem.span(pc::FarPtr{0xFFFF, 0xFFFF}, 2).data(), mem.at(0x10FFEF));
    EXPECT_EQ(mem.span(pc::FarPtr{0xFFFF, 0xFFFF}, 2).size(), 1u);
}

// Block moves as the loop of byte moves they replace does them: forward,
// each offset wrapping in its own segment.
TEST(Memory, MoveForwardIsTheByteLoop) {
    struct Case {
        pc::FarPtr dst, src;
        size_t n;
    };
    const Case cases[] = {
        {{0x3000, 0x0000}, {0x2000, 0x0000}, 8192}, // apart
        {{0x2000, 0x0000}, {0x2000, 0x2000}, 8192}, // halves, down
        {{0x2000, 0x2000}, {0x2000, 0x0000}, 8192}, // halves, up
        {{0x2000, 0x0003}, {0x2000, 0x0000}, 40},   // overlapping up: a pattern
        {{0x2000, 0x0000}, {0x2000, 0x0003}, 40},   // overlapping down
        {{0x2000, 0xFFF8}, {0x3000, 0x0000}, 32},   // destination wraps
        {{0x3000, 0x0000}, {0x2000, 0xFFFA}, 32},   // source wraps
        {{0x2000, 0xFFFC}, {0x2000, 0xFFF0}, 40},   // both wrap, overlapping
        {{0x2001, 0x0000}, {0x2000, 0x0008}, 64},   // other segment, same bytes
    };
    for (const Case& c : cases) {
        pc::Memory want, got;
        for (uint32_t a = 0x20000; a < 0x40000; ++a) {
            // a * 7 alone repeats every 256 bytes; adding a >> 8 makes neighbouring 256-byte
            // blocks differ, so a move that is off by a whole block shows.
            want.write8(a, uint8_t(a * 7 + (a >> 8)));
            got.write8(a, uint8_t(a * 7 + (a >> 8)));
        }
        // Each read sees the writes before it: with the destination 3 bytes above the source, the
        // first 3 bytes repeat through all 40.
        for (size_t i = 0; i < c.n; ++i)
            want.write8(c.dst + uint16_t(i), want.read8(c.src + uint16_t(i)));
        got.move_forward(c.dst, c.src, c.n);
        EXPECT_TRUE(std::equal(got.at(0x20000u), got.at(0x40000u), want.at(0x20000u)))
            << std::hex << c.dst.seg << ':' << c.dst.off << " <- " << c.src.seg << ':' << c.src.off
            << " n " << std::dec << c.n;
    }
}
