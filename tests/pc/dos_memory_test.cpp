/*
 * Allocates and frees DOS memory in paragraphs of 16 bytes and checks the chain of control blocks
 * behind it. A result carries the block's segment on success and an error code on failure; the
 * control block sits one paragraph below that segment.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace {

TEST(DosMemory, BlocksComeFromTheBudgetAndGoBack) {
    FakeHost host;
    auto cfg = test_config();
    cfg.memory_kb = 4; // 256 paragraphs, one of them the first control block
    pc::Machine m(host, cfg);
    auto a = m.dos.allocate(100);
    ASSERT_TRUE(a.ok);
    auto b = m.dos.allocate(100);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.value, a.value + 101) << "each block has its control paragraph in front";
    auto c = m.dos.allocate(100);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.value, pc::doserr::kNoMemory);
    // Three control paragraphs are in use: one for each block and one for the free rest. That
    // leaves 53, too few for the third request.
    EXPECT_EQ(m.dos_memory.largest_free(), 256 - 3 - 200);

    EXPECT_TRUE(m.dos.free(a.value).ok);
    EXPECT_TRUE(m.dos.free(b.value).ok);
    EXPECT_EQ(m.dos_memory.largest_free(), 255) << "free neighbours merge";
    auto whole = m.dos.allocate(255);
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.value, a.value);
}

TEST(DosMemory, ZeroParagraphsAndBadFrees) {
    FakeHost host;
    pc::Machine m(host, test_config());
    auto z = m.dos.allocate(0);
    EXPECT_TRUE(z.ok);
    // Free takes only the segment that allocate gave out; one paragraph further on is no block.
    EXPECT_EQ(m.dos.free(uint16_t(z.value + 1)).value, pc::doserr::kInvalidBlock);
    EXPECT_TRUE(m.dos.free(z.value).ok);
    EXPECT_EQ(m.dos.free(z.value).value, pc::doserr::kInvalidBlock) << "freed twice";
}

TEST(DosMemory, ADamagedChainIsReported) {
    FakeHost host;
    pc::Machine m(host, test_config());
    auto a = m.dos.allocate(10);
    ASSERT_TRUE(a.ok);
    // The signature is the control block's first byte. With it gone the chain can't be followed,
    // so allocating and freeing both report the damage.
    m.mem.write8(pc::FarPtr{uint16_t(a.value - 1), 0}, 0x00); // overwrite the 'M'
    EXPECT_EQ(m.dos.allocate(1).value, pc::doserr::kMcbDestroyed);
    EXPECT_EQ(m.dos.free(a.value).value, pc::doserr::kMcbDestroyed);
}

TEST(DosMemory, TheDefaultBudgetEndsBelowVideoMemory) {
    FakeHost host;
    pc::Machine m(host, test_config());
    EXPECT_EQ(m.dos_memory.end_seg(), 0xA000);
    auto big = m.dos.allocate(0xFFFF);
    EXPECT_FALSE(big.ok);
    // The largest free size can be requested as it is; its control paragraph is already taken off.
    auto all = m.dos.allocate(m.dos_memory.largest_free());
    EXPECT_TRUE(all.ok);
    EXPECT_LT(all.value, 0xA000);
}

} // namespace
