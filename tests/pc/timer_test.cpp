/*
 * Sets a host clock by hand and checks what the emulated PC makes of it: its tick count, the BIOS
 * tick count at 0040:006C, calls of the INT 1Ch handler, the DOS time and the speaker. Moving the
 * clock does nothing by itself; ticks arrive once the program calls safe_point, sti or idle, or
 * ends an interrupt. The sleep tests compare a machine that skips ticks its handler does not need
 * with one woken at each tick. The later tests check the tick arithmetic against 128-bit formulas
 * and bound how late ticks come in a polling loop.
 */
#include "tests/support/fake_host.h"

#include "pc/timing.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TimerTest : ::testing::Test {
    FakeHost host;
    pc::Machine m{host, test_config()};
    uint32_t bios_ticks() { return m.mem.read32(pc::FarPtr{0x40, 0x6C}); }
};

TEST_F(TimerTest, TicksComeAt18Point2HertzAndOnlyAtSafePoints) {
    // A tick is 65536 clocks of the 1193182 Hz timer: 65536 * 1000000 / 1193182 = 54925.4
    // microseconds, cut to 54925.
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
    // The newer handler has to call the vector it replaced, as a resident program does; without
    // that call chained would stay 0.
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
        // The clock goes from 54925 to 254925 microseconds, where four ticks are due in all, so
        // three more are waiting when the interrupt ends.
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
    // The tick held back by cli is delivered inside this call, and the handler itself lets in at
    // least one more, hence two or more.
    m.sti();
    EXPECT_GE(ticks_seen, 2);
}

TEST_F(TimerTest, TheTickCountWrapsAtMidnightAndDosSeesTheTime) {
    FakeHost h2;
    auto cfg = test_config();
    // A day has 0x1800B0 = 1573040 ticks. Starting two short of that, the second tick brings the
    // count to 0 and sets the midnight byte at 0040:0070, and the third leaves it at 1.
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
    // One tick after midnight is 54.9 ms, which is 5 whole hundredths.
    EXPECT_EQ(t.hundredths, 5);
}

TEST_F(TimerTest, SpeakerFollowsChannel2AndPort61) {
    // 0xB6 selects channel 2, low byte then high byte, square wave, so the two writes to port 0x42
    // must come in that order.
    m.out8(0x43, 0xB6);
    // 1193180 / 1760 is cut to 677, which sounds at about 1762 Hz; the tolerance of 5 below covers
    // that.
    uint16_t divisor = uint16_t(1193180 / 1760);
    m.out8(0x42, uint8_t(divisor));
    m.out8(0x42, uint8_t(divisor >> 8));
    // Bits 0 and 1 open the channel's gate and connect the speaker. The log has two entries at the
    // end, so loading the divisor alone makes no sound.
    m.out8(0x61, m.in8(0x61) | 3);
    m.out8(0x61, m.in8(0x61) & ~3);
    ASSERT_EQ(host.speaker_log.size(), 2u);
    EXPECT_NEAR(host.speaker_log[0], 1760, 5) << "the divisor is whole";
    EXPECT_EQ(host.speaker_log[1], 0u);
}

// A handler that counts ticks and says when it next needs one, as a
// scheduler of sleeping tasks would: every `period` ticks.
struct CountingHandler {
    pc::Machine& m;
    uint64_t period;
    uint64_t counted = 0, woken = 0;
    pc::FarPtr at;

    // The callbacks keep this, so the object must stay at its address for as long as the machine
    // may deliver ticks. Unwatched, the handler gives the machine no hint and has to be run at
    // each tick.
    CountingHandler(pc::Machine& m, uint64_t period, bool watched) : m(m), period(period) {
        at = m.vectors.add_handler([this](pc::IntCall&) {
            if (++counted % this->period == 0) ++woken;
        });
        m.vectors.set(0x1C, at);
        if (!watched) return;
        // The first function names the next tick the handler must really run for: at tick 41 with
        // nothing counted and a period of 5 that is 46. The second adds the ticks skipped
        // meanwhile, so counted stays exact while woken still changes in the handler alone.
        m.watch_tick_handler(
            at, {[this] { return this->m.ticks() + this->period - counted % this->period; },
                 [this](uint64_t n) { counted += n; }});
    }
};

TEST(TimerSleep, TicksOnlyCountedAreCaughtUpAtOnceAndExactly) {
    // Across midnight, with a handler that needs every 1000th tick: the
    // machine wakes for those, and ends where one woken at each tick ends.
    struct Result {
        uint32_t bios;
        uint8_t midnight;
        uint64_t counted, woken, ticks;
        int waits;
    };
    auto run = [](bool watched) {
        FakeHost host;
        auto cfg = test_config();
        cfg.start_ticks = 0x1800B0 - 2500;
        pc::Machine m(host, cfg);
        CountingHandler h(m, 1000, watched);
        // The 7 microseconds put the key just after tick 10000, so both runs end on exactly that
        // count.
        host.timed_keys.push_back({pc::Machine::tick_time_us(10'000) + 7, pc::keys::kEnter});
        while (m.keyboard.empty()) {
            // The promise has to be renewed before each idle, since an idle without one wakes at
            // the next tick.
            m.quiet_until(pc::Machine::kNever);
            m.idle();
        }
        return Result{m.mem.read32(pc::FarPtr{0x40, 0x6C}),
                      m.mem.read8(pc::FarPtr{0x40, 0x70}),
                      h.counted,
                      h.woken,
                      m.ticks(),
                      host.waits};
    };
    Result slept = run(true), stepped = run(false);
    EXPECT_EQ(slept.bios, stepped.bios);
    // The first 2500 ticks lead up to midnight, which leaves 7500 on the new day.
    EXPECT_EQ(slept.bios, 10'000u - 2500);
    EXPECT_EQ(slept.midnight, 1);
    EXPECT_EQ(stepped.midnight, 1);
    EXPECT_EQ(slept.counted, stepped.counted);
    EXPECT_EQ(slept.woken, stepped.woken);
    EXPECT_EQ(slept.woken, 10u);
    EXPECT_EQ(slept.ticks, 10'000u);
    EXPECT_GE(stepped.waits, 10'000) << "a handler that says nothing gets every tick";
    EXPECT_LE(slept.waits, 12) << "one wake for each tick the handler needs, one for the key";
}

TEST(TimerSleep, AProgramThatWaitsForATickSleepsUntilIt) {
    FakeHost host;
    pc::Machine m(host, test_config());
    m.quiet_until(40);
    m.idle();
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(m.ticks(), 40u);
    EXPECT_EQ(m.mem.read32(pc::FarPtr{0x40, 0x6C}), 40u);
    m.idle(); // no word from the program: the next tick
    EXPECT_EQ(m.ticks(), 41u);
    // A handler that needs a tick sooner than the program wins.
    CountingHandler h(m, 5, true);
    // The handler starts at tick 41 and needs tick 46, well before the program's 1000.
    m.quiet_until(1000);
    m.idle();
    EXPECT_EQ(m.ticks(), 46u);
    EXPECT_EQ(h.woken, 1u);
}

TEST(Timing, TickTimesAreThoseOfTheWideFormulaForEveryCount) {
    // The product passes 64 bits from about 281 million ticks on, so the reference multiplies in
    // 128 bits. The cast keeps the low 64 bits of the quotient, and the tested function must agree
    // even there.
    auto time_of = [](uint64_t n) {
        return uint64_t(static_cast<unsigned __int128>(n) * 65536 * 1000000 / 1193182);
    };
    auto ticks_by = [](uint64_t us) {
        return uint64_t(static_cast<unsigned __int128>(us) * 1193182 / (65536 * 1000000ull));
    };
    std::vector<uint64_t> values = {
        0,           1,          1193181,    1193182,    1193183,        65535999999, 65536000000,
        65536000001, 1ull << 32, 1ull << 47, 1ull << 63, UINT64_MAX - 1, UINT64_MAX};
    std::mt19937_64 random(25);
    // Shifting by 0 to 63 spreads the values over all magnitudes; unshifted, nearly all would be
    // huge.
    for (int i = 0; i < 10000; ++i) values.push_back(random() >> (i % 64));
    for (uint64_t v : values) {
        EXPECT_EQ(pc::timing::tick_time_us(v), time_of(v)) << v;
        EXPECT_EQ(pc::timing::ticks_by_us(v), ticks_by(v)) << v;
    }
}

// A real clock made exact: the program below moves it on by `step_ns`
// before each of its port reads and STIs. Typed keys come at the next poll.
struct SteadyHost : FakeHost {
    uint64_t ns = 0;
    int clock_reads = 0;
    uint64_t now_us() override {
        ++clock_reads;
        return ns / 1000;
    }
    void poll(pc::KeySink& sink) override {
        for (uint16_t k : typed) sink.key(k);
        typed.clear();
    }
};

TEST(TimerPolls, APollLoopSeesEachTickAndKeyWithinAMillisecondAndSeldomReadsTheClock) {
    for (uint64_t step_ns : {5, 100, 2000, 30000}) {
        SCOPED_TRACE(step_ns);
        SteadyHost host;
        pc::Machine m(host, test_config());
        uint64_t worst_late_us = 0;
        m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall&) {
            // The subtraction is unsigned, so a tick delivered too early would wrap to a huge
            // lateness and fail the limit as well.
            worst_late_us = std::max(worst_late_us, host.ns / 1000 - m.tick_time_us(m.ticks()));
        }));
        auto status = [&] {
            host.ns += step_ns;
            return m.in8(0x3DA);
        };
        // Clock reads made while the machine was being built do not count.
        host.clock_reads = 0;
        uint64_t points = 0, typed_ns = 0, key_seen_ns = 0;
        while (m.ticks() < 20) {
            if (m.ticks() == 10 && !typed_ns) {
                host.typed.push_back(pc::keys::kEnter);
                typed_ns = host.ns;
            }
            if (typed_ns && !key_seen_ns && !m.keyboard.empty()) key_seen_ns = host.ns;
            while (status() & 1) ++points;
            m.cli();
            while (!(status() & 1)) ++points;
            host.ns += step_ns;
            m.sti();
            // These are the two status reads that ended the loops, plus the STI.
            points += 3;
        }
        EXPECT_LE(worst_late_us, 1000u);
        ASSERT_NE(key_seen_ns, 0u) << "a key typed meanwhile comes";
        EXPECT_LE(key_seen_ns - typed_ns, 1'000'000u);
        // Twenty ticks last about 1098508 microseconds, which allows 4394 + 64 = 4458 clock reads,
        // while the 5 ns step makes some 220 million polls.
        EXPECT_LE(uint64_t(host.clock_reads), std::min(points, host.ns / 1000 / 250 + 64));
    }
}

} // namespace
