/*
 * Drives the machine's keyboard buffer through push, peek, read and count, with a fake host that
 * supplies the clock, the speaker and the typed keys. Keys go in as 16-bit words and come out in
 * the same order. When none is there, a poll or a read turns to the host, which may hand over a
 * key or let time pass, so the tests check host.now, host.waits and the tick count as well as the
 * keys. Keys the host is to type later must be queued in timed_keys before the call that waits for
 * them.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace {

struct KeyboardTest : ::testing::Test {
    // Declared before the machine built on it: members are constructed in this order and destroyed
    // in reverse, so the host outlives the machine.
    FakeHost host;
    pc::Machine m{host, test_config()};
};

TEST_F(KeyboardTest, BufferHoldsFifteenKeysInOrder) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(m.keyboard.push(uint16_t(0x1E61 + i)));
    EXPECT_FALSE(m.keyboard.push(0x3062)) << "the sixteenth key has no room";
    ASSERT_EQ(host.speaker_log.size(), 2u) << "the BIOS beeps at it";
    EXPECT_GT(host.speaker_log[0], 0u);
    EXPECT_EQ(host.speaker_log[1], 0u);
    EXPECT_EQ(m.keyboard.count(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(m.keyboard.read(), 0x1E61 + i);
    EXPECT_TRUE(m.keyboard.empty());
    // The ring wraps: the buffer works again after it went round.
    for (int round = 0; round < 3; ++round) {
        // With the 15 keys above, 45 keys pass through a buffer that holds 15, so its positions
        // must start over.
        for (int i = 0; i < 10; ++i) m.keyboard.push(uint16_t(i));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(m.keyboard.read(), i);
    }
}

TEST_F(KeyboardTest, PeekLeavesTheKeyAndKeepsExtendedWords) {
    m.keyboard.push(pc::keys::kF10);
    EXPECT_EQ(m.keyboard.peek(), pc::keys::kF10);
    EXPECT_EQ(m.keyboard.peek(), pc::keys::kF10);
    EXPECT_EQ(m.keyboard.read(), 0x4400);
    EXPECT_TRUE(m.keyboard.empty());
}

TEST_F(KeyboardTest, PollingInVainIdlesUntilTheNextTick) {
    for (int i = 1; i < pc::Keyboard::kPollsBeforeIdle; ++i) {
        EXPECT_FALSE(m.keyboard.peek().has_value());
        EXPECT_EQ(host.now, 0u) << "a few turns of a polling loop take no time";
    }
    // The loop above made kPollsBeforeIdle - 1 polls; this one reaches the limit and idles.
    EXPECT_FALSE(m.keyboard.peek().has_value());
    EXPECT_EQ(host.now, pc::Machine::tick_time_us(1));
    EXPECT_EQ(host.presents, 1) << "the screen is shown before the machine sleeps";
    host.keys_on_wait.push_back(pc::keys::kEsc);
    std::optional<uint16_t> k;
    while (!(k = m.keyboard.peek())) {
    }
    EXPECT_EQ(*k, pc::keys::kEsc);
}

TEST_F(KeyboardTest, ReadWaitsForTheKeyTheHostTypes) {
    host.timed_keys.push_back({2'000'000, pc::keys::kEnter});
    EXPECT_EQ(m.keyboard.read(), pc::keys::kEnter);
    EXPECT_EQ(host.now, 2'000'000u);
    // 2,000,000 us / 54,925 us a tick = 36.4, so 36 whole ticks have passed.
    EXPECT_GE(m.ticks(), 36u);
}

TEST_F(KeyboardTest, CtrlBreakEmptiesTheBufferCallsInt1BAndLeavesAZeroWord) {
    int breaks = 0;
    m.vectors.set(0x1B, m.vectors.add_handler([&](pc::IntCall&) {
        ++breaks;
        EXPECT_TRUE(m.keyboard.empty()) << "the buffer is emptied before INT 1Bh";
    }));
    m.keyboard.push(0x1E61);
    m.keyboard.ctrl_break();
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(m.keyboard.count(), 1);
    // The zero word counts as a key, so this read has something to return and need not wait.
    EXPECT_EQ(m.keyboard.read(), 0x0000);
    EXPECT_TRUE(m.mem.read8(pc::FarPtr{0x40, 0x71}) & 0x80);
}

// A host that, like a terminal, hands keys over only when asked.
struct AskedHost : FakeHost {
    std::deque<uint16_t> held;
    int asks = 0;
    void keys_asked(pc::KeySink& sink) override {
        ++asks;
        if (held.empty()) return;
        sink.key(held.front());
        held.pop_front();
    }
};

TEST(KeyboardAsks, TheHostOnlyWhenTheProgramWantsAKeyAndTheBufferIsEmpty) {
    AskedHost host;
    pc::Machine m{host, test_config()};
    host.held = {0x246A, 0x316E};
    // Safe points, ticks and waits take nothing from the host.
    for (int i = 0; i < 5; ++i) m.idle();
    EXPECT_EQ(host.asks, 0);
    EXPECT_EQ(m.keyboard.count(), 0);

    m.keyboard.push(0x1E61);
    EXPECT_EQ(m.keyboard.peek(), 0x1E61);
    EXPECT_EQ(m.keyboard.read(), 0x1E61);
    EXPECT_EQ(host.asks, 0) << "the buffer had a key";
    EXPECT_EQ(m.keyboard.peek(), 0x246A);
    EXPECT_EQ(host.asks, 1);
    EXPECT_EQ(m.keyboard.read(), 0x246A);
    EXPECT_EQ(host.asks, 1) << "peeked at already";
    // The buffer is empty again, so this read makes the host hand over its second key.
    EXPECT_EQ(m.keyboard.read(), 0x316E);
    // The one key the program never asked for stays with the host.
    host.held = {0x1C0D};
    m.idle();
    EXPECT_EQ(host.held.size(), 1u);
}

TEST(Keys, CharactersGetTheScanCodesOfTheirKeys) {
    struct Case {
        uint8_t ch;
        uint16_t word;
    } cases[] = {{'a', 0x1E61},  {'A', 0x1E41},  {'3', 0x0433},  {'+', 0x0D2B},
                 {' ', 0x3920},  {'-', 0x0C2D},  {0x0D, 0x1C0D}, {0x1B, 0x011B},
                 {0x84, 0x2884}, {0x81, 0x1A81}, {0xE1, 0x0CE1}, {0xB3, 0x00B3}};
    // The high byte is the key's scan code, the low byte the character: 'a' and 'A' share 0x1E and
    // differ in 0x61 and 0x41. 0xB3 gets no scan code, so its high byte is 0.
    for (auto c : cases) EXPECT_EQ(pc::keys::for_char(c.ch), c.word) << int(c.ch);
    EXPECT_EQ(pc::keys::fkey(1), pc::keys::kF1);
    EXPECT_EQ(pc::keys::fkey(10), pc::keys::kF10);
    EXPECT_EQ(pc::keys::fkey(12), pc::keys::kF12);
}

} // namespace

namespace {

TEST(KeyboardIdle, ABlockedReadSleepsLongWhenNoOneWatchesTheTick) {
    FakeHost host;
    pc::Machine m(host, test_config());
    host.timed_keys.push_back({5'000'000, pc::keys::kEnter});
    m.keyboard.read();
    EXPECT_LE(host.waits, 6);
    // 5,000,000 / 54,925 = 91.03: 91 ticks, although the host was waited on six times at most.
    EXPECT_EQ(m.ticks(), 91u) << "the ticks are caught up";

    FakeHost watched;
    pc::Machine m2(watched, test_config());
    int ticks_seen = 0;
    m2.vectors.set(0x1C, m2.vectors.add_handler([&](pc::IntCall&) { ++ticks_seen; }));
    watched.timed_keys.push_back({5'000'000, pc::keys::kEnter});
    m2.keyboard.read();
    EXPECT_GE(watched.waits, 91) << "a hooked tick wakes the machine every time";
    EXPECT_EQ(ticks_seen, 91);
}

} // namespace
