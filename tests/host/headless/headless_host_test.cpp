/*
 * Runs small programs on a pc::Machine driven by HeadlessHost, whose simulated clock jumps over
 * waits instead of spending real time. A test first gives the host its keys, timeout or snapshots,
 * then builds the machine on it and passes the program to run() as a lambda. Afterwards it checks
 * key words, arrival times, exit codes, snapshot files, recorded beeps or the screen as the host
 * reports it. The host is declared before the machine that uses it, so it also outlives it.
 */
#include "host/headless/headless_host.h"

#include "tests/host/headless/screen_cells.h"
#include "tests/host/headless/script_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using host::HeadlessHost;

using headless_test::keys;
using headless_test::put;
using headless_test::slurp;

// Each idle lets the clock run on to a tick, so this returns at the first tick at or after `us`,
// usually a little late: asking for 100000 gives tick 2, about 109.9 ms.
void sleep_until(pc::Machine& m, uint64_t us) {
    while (m.now_us() < us) m.idle();
}

std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "headless_" + name;
}

struct Read {
    uint16_t word;
    uint64_t at_us;
};

// Reads `n` keys and notes when each arrived.
std::vector<Read> read_keys(HeadlessHost& h, int n, pc::MachineConfig cfg = {}) {
    std::vector<Read> got;
    pc::Machine m(h, cfg);
    m.run([&](pc::Machine& m) {
        for (int i = 0; i < n; ++i) {
            uint16_t k = m.keyboard.read();
            // The time is taken after the read returns: for a key that was already waiting it is
            // the time of the read, not of the typing.
            got.push_back({k, m.now_us()});
        }
    });
    return got;
}

TEST(HeadlessHost, WaitJumpsStraightToTheTimedKey) {
    // List times are milliseconds and the clock counts microseconds, so @500 arrives at 500000. A
    // key word holds the scan code in its high byte and the character in its low byte: 0x1E61 is
    // 'a' (0x61) on key 0x1E.
    HeadlessHost h(keys("a@500,b@20000"));
    auto got = read_keys(h, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].word, 0x1E61);
    EXPECT_EQ(got[0].at_us, 500000u);
    EXPECT_EQ(got[1].word, 0x3062);
    EXPECT_EQ(got[1].at_us, 20000000u);
}

TEST(HeadlessHost, KeysTypedInListOrderEvenWhenTheirTimesAreNot) {
    // y's time of 100 is already past when x is typed at 300, and untimed z follows as soon as the
    // buffer is empty, so all three are read at 300000.
    HeadlessHost h(keys("x@300,y@100,z"));
    auto got = read_keys(h, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(uint8_t(got[0].word), 'x');
    EXPECT_EQ(uint8_t(got[1].word), 'y');
    EXPECT_EQ(uint8_t(got[2].word), 'z');
    for (const auto& r : got) EXPECT_EQ(r.at_us, 300000u);
}

TEST(HeadlessHost, KeysAtZeroAreInTheBufferBeforeTheFirstRead) {
    HeadlessHost h(keys("a@0,b@0,c"));
    pc::Machine m(h);
    int waiting = -1;
    std::vector<uint8_t> got;
    m.run([&](pc::Machine& m) {
        // A safe point delivers the keys that are due without waiting. "c" has no time and stays
        // back while "a" and "b" fill the buffer, hence a count of 2.
        m.safe_point();
        waiting = m.keyboard.count();
        for (int i = 0; i < 3; ++i) got.push_back(uint8_t(m.keyboard.read()));
    });
    EXPECT_EQ(waiting, 2);
    EXPECT_EQ(got, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(h.now_us(), 0u);
}

TEST(HeadlessHost, UntimedKeyIsTypedOnlyWhenTheBufferIsEmpty) {
    HeadlessHost h(keys("a,b"));
    pc::Machine m(h);
    std::vector<int> counts;
    m.run([&](pc::Machine& m) {
        while (!m.keyboard.peek()) {
        } // waits with an empty buffer: "a" comes
        counts.push_back(m.keyboard.count());
        for (int i = 0; i < 5; ++i) m.idle(); // "a" still there: "b" must wait
        counts.push_back(m.keyboard.count());
        m.keyboard.read();
        counts.push_back(m.keyboard.count());
        while (!m.keyboard.peek()) {
        }
        counts.push_back(m.keyboard.count());
    });
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ(h.keys_left(), 0u);
    // The idles in between let five ticks pass; typing "b" itself took no time.
    EXPECT_EQ(h.now_us(), pc::Machine::tick_time_us(5));
}

TEST(HeadlessHost, TimedKeyAfterAnUntimedOneWaitsForIt) {
    HeadlessHost h(keys("a,b@100"));
    pc::Machine m(h);
    uint64_t seen_b_at = 0;
    m.run([&](pc::Machine& m) {
        sleep_until(m, 400000);           // the buffer is empty all along, so "a" comes at once
        EXPECT_EQ(m.keyboard.count(), 2); // "b" came right after it, its time being past
        m.keyboard.read();
        m.keyboard.read();
        seen_b_at = m.now_us();
    });
    EXPECT_GE(seen_b_at, 400000u);
    EXPECT_EQ(h.keys_left(), 0u);
}

TEST(HeadlessHost, CtrlBreakRaisesInt1B) {
    HeadlessHost h(keys("Ctrl-Break@50"));
    pc::Machine m(h);
    uint64_t break_at = 0;
    // Starts as a value the read must overwrite, so the 0x0000 checked below is really the word
    // that Ctrl-Break left in the buffer.
    uint16_t word = 0xFFFF;
    m.run([&](pc::Machine& m) {
        m.vectors.set(0x1B, m.vectors.add_handler([&](pc::IntCall&) { break_at = m.now_us(); }));
        word = m.keyboard.read();
    });
    EXPECT_EQ(break_at, 50000u);
    EXPECT_EQ(word, 0x0000);
}

TEST(HeadlessHost, TimeoutEndsTheRunWith124) {
    HeadlessHost h(keys("a@5000"));
    // The limit falls before the key's time, so the run stops at exactly 2000 ms with the key
    // still in the list.
    h.set_timeout_ms(2000);
    pc::Machine m(h);
    int code = m.run([](pc::Machine& m) { m.keyboard.read(); });
    EXPECT_EQ(code, 124);
    EXPECT_EQ(h.now_us(), 2000000u);
    EXPECT_TRUE(h.ended());
    EXPECT_EQ(h.keys_left(), 1u);
}

TEST(HeadlessHost, AnEndedWaitEndsTheWholeRunOnTheScreenItWaitedOn) {
    // A child of EXEC waits; its way out would change the screen, and its
    // parent would go on, were the end only the child's.
    struct Case {
        const char* keys;
        std::optional<uint64_t> timeout_ms;
        bool in_vain;
    };
    // With no keys and no timeout the wait could never be met; with a key at 5000 the timeout cuts
    // it short. Both end with 124, and only the first counts as waiting in vain.
    for (const Case& c : {Case{"", std::nullopt, true}, Case{"a@5000", 2000, false}}) {
        std::string end = temp_path("ended_wait.txt");
        HeadlessHost h(keys(c.keys));
        if (c.timeout_ms) h.set_timeout_ms(*c.timeout_ms);
        h.add_snapshot(std::nullopt, end);
        pc::Machine m(h);
        m.program_table.add("KIND", [](pc::Machine& m) {
            // The destructor marks the screen if the child's stack is unwound. The end snapshot
            // tells the outcomes apart: 'W' is the screen that was waited on, 'X' the child's way
            // out, 'P' a parent that went on.
            struct Wipe {
                pc::Machine& m;
                ~Wipe() { put(m, 0, 0, 'X'); }
            } wipe{m};
            put(m, 0, 0, 'W');
            m.keyboard.read();
        });
        bool parent_went_on = false;
        int code = m.run([&](pc::Machine& m) {
            m.dos.exec("KIND", "");
            parent_went_on = true;
            put(m, 0, 0, 'P');
        });
        EXPECT_EQ(code, 124) << c.keys;
        EXPECT_FALSE(parent_went_on) << c.keys;
        EXPECT_EQ(h.waited_for_key_in_vain(), c.in_vain) << c.keys;
        EXPECT_TRUE(h.ended()) << c.keys;
        EXPECT_EQ(slurp(end).substr(0, 1), "W") << c.keys;
    }
}

TEST(HeadlessHost, ProgramEndingInTimeKeepsItsCode) {
    HeadlessHost h(keys("a@100"));
    h.set_timeout_ms(2000);
    pc::Machine m(h);
    EXPECT_EQ(m.run([](pc::Machine& m) {
        m.keyboard.read();
        // The code given to terminate() becomes the result of run(), as the program ends long
        // before the timeout.
        m.dos.terminate(7);
    }),
              7);
}

TEST(HeadlessHost, SnapshotsShowTheScreenAsTheClockPassesTheirTime) {
    std::string at0 = temp_path("at0.txt"), at500 = temp_path("at500.txt"),
                at1000 = temp_path("at1000.txt"), at1500 = temp_path("at1500.txt"),
                late = temp_path("late.txt"), end = temp_path("end.txt");
    HeadlessHost h;
    h.add_snapshot(1500, at1500); // out of order on purpose
    h.add_snapshot(0, at0);
    h.add_snapshot(500, at500);
    h.add_snapshot(1000, at1000);
    // The program ends at about 2 s, so this time is never reached; the file still gets written,
    // with the last screen.
    h.add_snapshot(60000, late);
    h.add_snapshot(std::nullopt, end);
    pc::Machine m(h);
    m.run([](pc::Machine& m) {
        // Writing to the screen takes no simulated time, so even the snapshot at 0 shows 'A'.
        put(m, 0, 0, 'A');
        sleep_until(m, 1000000);
        put(m, 0, 0, 'B');
        sleep_until(m, 2000000);
        put(m, 0, 0, 'C');
    });
    EXPECT_TRUE(h.errors().empty());
    EXPECT_EQ(slurp(at0).substr(0, 1), "A");
    EXPECT_EQ(slurp(at500).substr(0, 1), "A");
    // Ticks do not fall on 1000 ms: the program only wakes at the next one.
    EXPECT_EQ(slurp(at1000).substr(0, 1), "A");
    EXPECT_EQ(slurp(at1500).substr(0, 1), "B");
    EXPECT_EQ(slurp(late).substr(0, 1), "C");
    EXPECT_EQ(slurp(end).substr(0, 1), "C");
}

TEST(HeadlessHost, SnapshotThatCannotBeWrittenIsReported) {
    HeadlessHost h;
    // The folder does not exist. The failure is collected in errors() and does not stop the run.
    h.add_snapshot(std::nullopt, temp_path("no/such/folder/end.txt"));
    pc::Machine m(h);
    m.run([](pc::Machine&) {});
    ASSERT_EQ(h.errors().size(), 1u);
    EXPECT_NE(h.errors()[0].find("no/such/folder/end.txt"), std::string::npos);
}

TEST(HeadlessHost, BeepsAreRecordedWithStartFrequencyAndLength) {
    HeadlessHost h;
    pc::Machine m(h);
    m.run([](pc::Machine& m) {
        // The divisor goes out low byte first. The timer's input clock of 1193182 Hz divided by
        // 1193 gives about 1000 Hz, by 2386 about 500 Hz.
        auto tone = [&](uint16_t divisor) {
            m.out8(0x43, 0xB6);
            m.out8(0x42, uint8_t(divisor));
            m.out8(0x42, uint8_t(divisor >> 8));
        };
        tone(1193); // 1000 Hz
        sleep_until(m, 100000);
        // Bits 0 and 1 of port 61h gate the timer and the speaker; both must be set for a tone.
        // Reading the port first keeps its other bits.
        m.out8(0x61, m.in8(0x61) | 3);
        uint64_t until = m.now_us() + 200000;
        sleep_until(m, until);
        // A new divisor during a tone closes the running beep and opens another, so the second
        // starts exactly where the first ends (t2).
        tone(2386); // 500 Hz, while still sounding
        sleep_until(m, until + 100000);
        m.out8(0x61, m.in8(0x61) & ~3);
        sleep_until(m, 1000000);
        // No new divisor is set, so this beep still has 500 Hz. Nothing switches it off; the end
        // of the run closes it at t5.
        m.out8(0x61, m.in8(0x61) | 3); // left on at the end
        sleep_until(m, 1100000);
    });
    const auto& b = h.beeps();
    ASSERT_EQ(b.size(), 3u);
    // Ticks are about 54.9 ms apart. The first tone starts at tick 2 (109.9 ms); 200 ms later is
    // 309.9, and tick 5 (274.6) is too early, so it ends at tick 6 (329.5).
    uint64_t t1 = pc::Machine::tick_time_us(2); // first tick at or after 100 ms
    uint64_t t2 = pc::Machine::tick_time_us(6); // and after 200 ms more
    uint64_t t3 = pc::Machine::tick_time_us(8);
    uint64_t t4 = pc::Machine::tick_time_us(19);
    uint64_t t5 = pc::Machine::tick_time_us(21);
    EXPECT_EQ(b[0], (HeadlessHost::Beep{t1, t2 - t1, 1000}));
    EXPECT_EQ(b[1], (HeadlessHost::Beep{t2, t3 - t2, 500}));
    EXPECT_EQ(b[2], (HeadlessHost::Beep{t4, t5 - t4, 500}));
    // The text has one line per beep: start in ms, frequency, length in ms. Start and length are
    // cut to whole milliseconds separately.
    auto line = [](uint64_t start, int hz, uint64_t length) {
        return std::to_string(start / 1000) + " " + std::to_string(hz) + " " +
               std::to_string(length / 1000) + "\n";
    };
    EXPECT_EQ(h.beeps_text(),
              line(t1, 1000, t2 - t1) + line(t2, 500, t3 - t2) + line(t4, 500, t5 - t4));
}

TEST(HeadlessHost, ScreenAccessorsShowTheMachinesScreen) {
    HeadlessHost h;
    pc::Machine m(h);
    // Before the run there is no screen to show, and the text is empty rather than 25 blank lines.
    EXPECT_TRUE(h.text().empty());
    m.run([](pc::Machine& m) {
        m.video.set_mode(3);
        put(m, 0, 0, 'O', 0x1E);
        put(m, 1, 0, 0x84, 0x1E); // ä
        put(m, 79, 24, 0xC4, 0x70);
        m.video.set_cursor(0, 12, 7);
        m.video.set_cursor_shape(0x20, 0x07);
    });
    auto text = h.text();
    ASSERT_EQ(text.size(), 25u);
    // The width counts characters, not bytes: 'O', the two-byte ä and 78 blanks make 80 columns.
    EXPECT_EQ(text[0], "O\xC3\xA4" + std::string(78, ' '));
    EXPECT_EQ(text[24], std::string(79, ' ') + "\xE2\x94\x80");
    auto cells = h.cells();
    ASSERT_EQ(cells.size(), 2000u);
    EXPECT_EQ(cells[1], (HeadlessHost::Cell{0x84, 0x1E}));
    // Cells run row by row: column 79 of row 24 is 24 * 80 + 79 = 1999, the last of 2000.
    EXPECT_EQ(cells[1999], (HeadlessHost::Cell{0xC4, 0x70}));
    EXPECT_EQ(cells[2], (HeadlessHost::Cell{0x20, 0x07}));
    auto c = h.cursor();
    EXPECT_EQ(c.col, 12);
    EXPECT_EQ(c.row, 7);
    EXPECT_EQ(c.start, 0x20);
    EXPECT_EQ(c.end, 0x07);
}

} // namespace
