/*
 * Checks that a handler added behind a far pointer can be set as a vector, raised, chained to the
 * one before it and removed, and that a new machine has a handler for each vector.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Vectors, HandlersBehindStubsChainAndGoAway) {
    FakeHost host;
    pc::Machine m(host, test_config());
    int calls = 0;
    pc::FarPtr saved = m.vectors.get(0x6F);
    // 0xEB 0x02 is a short jump over the two letters, which are then looked for at stub + 2.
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
    // The vector is restored first, so it does not name a removed handler.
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
