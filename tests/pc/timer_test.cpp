#include "fake_host.h"

#include <gtest/gtest.h>

namespace {

struct TimerTest : ::testing::Test {
    FakeHost host;
    pc::Machine m{host, test_config()};
    uint32_t bios_ticks() { return m.mem.read32(pc::FarPtr{0x40, 0x6C}); }
};

TEST_F(TimerTest, TicksComeAt18Point2HertzAndOnlyAtSafePoints) {
    EXPECT_EQ(pc::Machine::tick_time_us(1), 54925u);
    EXPECT_EQ(pc::Machine::tick_time_us(1800), 98865722u); // 1800 / 18.2065 Hz
    host.now = 1'000'000;
    EXPECT_EQ(m.ticks(), 0u) << "time passed, but no call into the PC yet";
    m.safe_point();
    EXPECT_EQ(m.ticks(), 18u);
    EXPECT_EQ(bios_ticks(), 18u);
}

TEST_F(TimerTest, EachTickRunsTheInt1CChain) {
    int mine = 0, chained = 0;
    m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall&) { ++chained; }));
    pc::FarPtr saved = m.vectors.get(0x1C);
    m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall& c) {
        ++mine;
        m.vectors.call(saved, c);
    }));
    host.now = pc::Machine::tick_time_us(5);
    m.safe_point();
    EXPECT_EQ(mine, 5);
    EXPECT_EQ(chained, 5);
}

TEST_F(TimerTest, NoTicksWhileInterruptsAreOffOrATickIsInService) {
    int ticks_seen = 0, nested = 0;
    bool inside = false;
    m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall&) {
        ++ticks_seen;
        if (inside) {
            ++nested;
            return;
        }
        inside = true;
        host.now += 200'000;
        m.safe_point(); // still in service: nothing nests
        EXPECT_EQ(nested, 0);
        m.out8(0x20, 0x20); // end of interrupt: later ticks may come in
        EXPECT_GT(nested, 0);
        inside = false;
    }));
    m.cli();
    host.now = pc::Machine::tick_time_us(1);
    m.safe_point();
    EXPECT_EQ(ticks_seen, 0);
    m.sti();
    EXPECT_GE(ticks_seen, 2);
}

TEST_F(TimerTest, TheTickCountWrapsAtMidnightAndDosSeesTheTime) {
    FakeHost h2;
    auto cfg = test_config();
    cfg.start_ticks = 0x1800B0 - 2;
    pc::Machine late(h2, cfg);
    auto t = late.dos.time_of_day();
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    h2.now = pc::Machine::tick_time_us(3);
    late.safe_point();
    EXPECT_EQ(late.mem.read32(pc::FarPtr{0x40, 0x6C}), 1u);
    EXPECT_EQ(late.mem.read8(pc::FarPtr{0x40, 0x70}), 1);
    t = late.dos.time_of_day();
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 5);
}

TEST_F(TimerTest, SpeakerFollowsChannel2AndPort61) {
    m.out8(0x43, 0xB6);
    uint16_t divisor = uint16_t(1193180 / 1760);
    m.out8(0x42, uint8_t(divisor));
    m.out8(0x42, uint8_t(divisor >> 8));
    m.out8(0x61, m.in8(0x61) | 3);
    m.out8(0x61, m.in8(0x61) & ~3);
    ASSERT_EQ(host.speaker_log.size(), 2u);
    EXPECT_NEAR(host.speaker_log[0], 1760, 5) << "the divisor is whole";
    EXPECT_EQ(host.speaker_log[1], 0u);
}

} // namespace
