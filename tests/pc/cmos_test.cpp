/*
 * Reads the machine's clock chip through its index and data ports and compares it with a
 * configured time and equipment, then with elapsed time, writes and a reset.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace {

uint8_t cmos(pc::Machine& m, uint8_t index) {
    m.out8(0x70, index);
    return m.in8(0x71);
}

pc::MachineConfig at_13_45_30() {
    pc::MachineConfig cfg = test_config();
    // 49530 seconds at 1193182/65536 ticks each make about 901768.6, rounded up so that the
    // seconds do not still read 29.
    cfg.start_ticks = 901769; // 13:45:30 in BIOS ticks
    cfg.mono = true;
    cfg.floppies = 2;
    cfg.memory_kb = 256;
    return cfg;
}

TEST(Cmos, TheClockShowsTheMachinesTimeOfDayAndTheRamWhatTheBiosKnows) {
    FakeHost host;
    pc::Machine m(host, at_13_45_30());
    struct Case {
        uint8_t index, want;
        const char* what;
    };
    // 71h has bit 0 for floppies present, bits 4-5 set for mono and 01 in bits 6-7 for two drives;
    // 256 KB is 0100h, split over two bytes.
    for (Case c :
         {Case{0x04, 0x13, "hours, BCD, 24-hour"}, Case{0x02, 0x45, "minutes"},
          Case{0x00, 0x30, "seconds"}, Case{0x84, 0x13, "bit 7 masks the NMI only"},
          Case{0x0B, 0x02, "status B: 24-hour BCD"}, Case{0x0D, 0x80, "battery good"},
          Case{0x0A, 0x26, "no update in progress"},
          Case{0x14, 0x71, "equipment: mono, two floppies"}, Case{0x10, 0x44, "two 1.44 MB drives"},
          Case{0x15, 0x00, "256 KB, low byte"}, Case{0x16, 0x01, "256 KB, high byte"}})
        EXPECT_EQ(cmos(m, c.index), c.want) << c.what;
    uint8_t month = cmos(m, 0x08), day = cmos(m, 0x07);
    EXPECT_TRUE(month >= 0x01 && month <= 0x12 && (month & 0x0F) <= 9) << int(month);
    EXPECT_TRUE(day >= 0x01 && day <= 0x31 && (day & 0x0F) <= 9) << int(day);
    EXPECT_EQ(m.in8(0x70), 0xFF) << "the index port is write-only";

    // Lands near 32.5 seconds, well away from a change of second.
    host.now += 2'500'000;
    m.safe_point();
    EXPECT_EQ(cmos(m, 0x00), 0x32) << "the clock runs with the ticks";

    m.out8(0x70, 0x04);
    m.out8(0x71, 0x22);
    EXPECT_EQ(cmos(m, 0x04), 0x13) << "the time is the BIOS's, not set here";
    m.out8(0x70, 0x30);
    m.out8(0x71, 0x5A);
    EXPECT_EQ(cmos(m, 0x30), 0x5A) << "the RAM keeps what is written";

    m.reset(at_13_45_30());
    EXPECT_EQ(cmos(m, 0x30), 0x00) << "a reset brings a new chip";
}

} // namespace
