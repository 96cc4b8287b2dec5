#include "fake_host.h"

#include <gtest/gtest.h>

TEST(Memory, FarPointersAddressTheSameBytes) {
    pc::Memory mem;
    mem.write16(pc::FarPtr{0xB800, 0x0010}, 0x1E41);
    EXPECT_EQ(mem.read16(pc::FarPtr{0xB801, 0x0000}), 0x1E41);
    EXPECT_EQ(mem.read8(0xB8010), 0x41);
    EXPECT_EQ(mem.read8(0xB8011), 0x1E);
    mem.write_far(pc::FarPtr{0, 0x6F * 4}, pc::FarPtr{0x1234, 0x5678});
    EXPECT_EQ(mem.read16(0x6F * 4), 0x5678);
    EXPECT_EQ(mem.read16(0x6F * 4 + 2), 0x1234);
}

TEST(Memory, ReachesPastOneMegabyteAsFFFFFFFFDoes) {
    pc::Memory mem;
    mem.write8(pc::FarPtr{0xFFFF, 0xFFFF}, 7);
    EXPECT_EQ(mem.read8(0x10FFEF), 7);
}

TEST(Vectors, HandlersBehindStubsChainAndGoAway) {
    FakeHost host;
    pc::Machine m(host, test_config());
    int calls = 0;
    pc::FarPtr saved = m.vectors.get(0x6F);
    const uint8_t signature[] = {0xEB, 0x02, 'S', 'O'};
    pc::FarPtr stub = m.vectors.add_handler(
        [&](pc::IntCall& c) {
            ++calls;
            m.vectors.call(saved, c);
        },
        signature);
    m.vectors.set(0x6F, stub);
    EXPECT_EQ(m.mem.read8(stub + 2), 'S');
    EXPECT_EQ(m.mem.read8(stub + 3), 'O');
    m.vectors.raise(0x6F);
    EXPECT_EQ(calls, 1);

    m.vectors.set(0x6F, saved);
    m.vectors.remove_handler(stub);
    EXPECT_FALSE(m.vectors.has_handler(stub));
    m.vectors.call(stub, *std::make_unique<pc::IntCall>());
    EXPECT_EQ(calls, 1);
}

TEST(Vectors, EveryVectorNamesAHandlerAfterPowerOn) {
    FakeHost host;
    pc::Machine m(host, test_config());
    for (auto v : m.vectors.snapshot()) EXPECT_TRUE(m.vectors.has_handler(v));
}
