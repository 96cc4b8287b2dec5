/*
 * Checks DOS block allocation on an emulated machine from the outside: a block's size is read from
 * its control block, and a free shows as growth of the largest free block. Each size gets a new
 * Rig, so no earlier allocation affects the next.
 */
#include "player/services/mem.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The size of a DOS block, from its memory control block.
uint16_t block_paragraphs(pc::Machine& m, pc::FarPtr block) {
    // The control block is the paragraph just below the block; its word at offset 3 is the size in
    // paragraphs.
    return m.mem.read16(pc::FarPtr{uint16_t(block.seg - 1), 3});
}

TEST(MemoryBlocks, SizesRoundUpToParagraphs) {
    struct Case {
        uint16_t size, paragraphs;
    };
    // Size 0 counts as 65536 bytes, hence 4096 paragraphs.
    for (Case c : {Case{16, 1}, {17, 2}, {1, 1}, {32, 2}, {65535, 4096}, {0, 4096}}) {
        Rig r;
        pc::FarPtr block{0x1234, 0x55};
        ASSERT_EQ(mem_alloc(r.m, c.size, block), 0) << c.size;
        EXPECT_EQ(block.off, 0);
        EXPECT_EQ(block_paragraphs(r.m, block), c.paragraphs) << c.size;
        uint16_t largest = r.m.dos_memory.largest_free();
        mem_free(r.m, block);
        EXPECT_GT(r.m.dos_memory.largest_free(), largest) << "freed";
    }
}

TEST(MemoryBlocks, ExhaustionLeavesTheSegmentAndRecordsTheCode) {
    pc::MachineConfig cfg = Rig::config();
    // 32 KB is 2048 paragraphs, so the 4096 for size 0 cannot fit, while 100 bytes still do.
    cfg.memory_kb = 32;
    Rig r(cfg);
    EXPECT_EQ(mem_last_error(r.m), 0);
    pc::FarPtr block{0x1234, 0x55};
    EXPECT_EQ(mem_alloc(r.m, 0, block), -1);
    EXPECT_EQ(block.seg, 0x1234);
    EXPECT_EQ(block.off, 0);
    EXPECT_EQ(mem_last_error(r.m), 8);

    pc::FarPtr small;
    ASSERT_EQ(mem_alloc(r.m, 100, small), 0);
    EXPECT_EQ(mem_last_error(r.m), 8) << "only a failure writes the code";
}

} // namespace
