/*
 * Checks the DOS services of a pc::Machine by calling them directly and looking at registers,
 * machine memory and the fake host's output. Calls that may end the program are made inside run,
 * which returns the exit code. The others work on a machine that is not running. Ctrl-Break takes
 * two steps: the keyboard notes it, and a later DOS call acts on it through INT 23h.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Dos, CommandTailIsTheArgumentsJoinedAfterABlank) {
    FakeHost host;
    auto cfg = test_config();
    cfg.args = {"AB", "CD"};
    pc::Machine m(host, cfg);
    EXPECT_EQ(command_tail_of(m), " AB CD");
    // The tail lies in the program's prefix at segment 0x100: the length at 0x80, the text from
    // 0x81 and a carriage return after it. Six characters put that return at 0x87.
    EXPECT_EQ(m.mem.read8(pc::FarPtr{0x100, 0x80}), 6);
    EXPECT_EQ(m.mem.read8(pc::FarPtr{0x100, 0x87}), 0x0D);

    m.dos.set_command_line({});
    EXPECT_EQ(command_tail_of(m), "");
    // The area from 0x80 to 0xFF has 128 bytes. The length and the closing return take two, so the
    // text is cut to 126, the leading blank included.
    m.dos.set_command_line({std::string(200, 'x')});
    EXPECT_EQ(command_tail_of(m).size(), 126u);
}

TEST(Dos, TerminateEndsTheRunWithTheLowByte) {
    FakeHost host;
    pc::Machine m(host, test_config());
    EXPECT_EQ(m.run([](pc::Machine& pcm) { pcm.dos.terminate(9); }), 9);
    EXPECT_EQ(m.run([](pc::Machine&) {}), 0);
    // The cast already cuts 0x1FF to 0xFF, so 255 is what terminate gets.
    EXPECT_EQ(m.run([](pc::Machine& pcm) { pcm.dos.terminate(uint8_t(0x1FF)); }), 255);
}

TEST(Dos, CtrlBreakReachesInt23WhereDosLooksForIt) {
    FakeHost host;
    pc::Machine m(host, test_config());
    int code = m.run([](pc::Machine& pcm) {
        pcm.keyboard.ctrl_break();        // DOS's own INT 1Bh handler notes it
        pcm.dos.check_break_in_char_io(); // ... and its keyboard input raises INT 23h
        ADD_FAILURE() << "the default INT 23h ends the program";
    });
    EXPECT_EQ(code, 0);

    int seen = 0;
    // A handler that simply returns lets the program go on, so breaks can be counted instead of
    // ending the run.
    m.vectors.set(0x23, m.vectors.add_handler([&](pc::IntCall&) { ++seen; }));
    EXPECT_FALSE(m.dos.break_checking()) << "BREAK is off at start";
    m.keyboard.ctrl_break();
    m.dos.version();
    m.dos.current_disk();
    EXPECT_EQ(seen, 0) << "with BREAK OFF only character I/O looks";
    EXPECT_TRUE(m.dos.break_pending());
    m.dos.check_break_in_char_io();
    m.dos.check_break_in_char_io();
    EXPECT_EQ(seen, 1) << "a break is acted on once";

    m.dos.set_break_checking(true);
    m.keyboard.ctrl_break();
    m.dos.current_disk();
    m.dos.current_disk();
    // One key press and two calls raise the count by just one, from 1 to 2, since the first call
    // uses the break up.
    EXPECT_EQ(seen, 2) << "with BREAK ON every call looks";
    EXPECT_FALSE(m.dos.break_pending());
}

TEST(Dos, VectorsVersionDiskAndInDos) {
    FakeHost host;
    pc::Machine m(host, test_config());
    pc::FarPtr p{0x1234, 0x10};
    m.dos.set_vector(0x24, p);
    EXPECT_EQ(m.dos.get_vector(0x24), p);
    // The low byte of the version word is the major number.
    EXPECT_EQ(m.dos.version() & 0xFF, 5);
    EXPECT_EQ(m.dos.current_disk(), 2);
    EXPECT_FALSE(m.dos.indos_flag().is_null());
    // The flag is 0 while no DOS call is in progress.
    EXPECT_EQ(m.mem.read8(m.dos.indos_flag()), 0);
}

TEST(Dos, EquipmentWordCountsFloppies) {
    for (int n : {0, 1, 2}) {
        FakeHost host;
        auto cfg = test_config();
        cfg.floppies = n;
        pc::Machine m(host, cfg);
        uint16_t w = m.equipment();
        // Bit 0 says whether there are floppy drives at all, and bits 6 and 7 hold their number
        // less one. Two drives give a field of 1, and without bit 0 the field means nothing.
        int count = (w & 1) ? ((w >> 6) & 3) + 1 : 0;
        EXPECT_EQ(count, n);
        EXPECT_EQ(w & 0x30, 0x20);
        // Programs may also read the word straight from the BIOS data area at 40:10, so both must
        // agree.
        EXPECT_EQ(m.mem.read16(pc::FarPtr{0x40, 0x10}), w);
    }
}

} // namespace

namespace {

TEST(Dos, AnEndedProgramsBlocksAndFilesAreGivenBack) {
    FakeHost host;
    pc::Machine m(host, test_config());
    uint16_t before = m.dos_memory.largest_free();
    m.run([](pc::Machine& pcm) {
        // Neither block is freed by the program; its end has to give them back.
        ASSERT_TRUE(pcm.dos.allocate(100).ok);
        ASSERT_TRUE(pcm.dos.allocate(200).ok);
        pcm.dos.terminate(0);
    });
    EXPECT_EQ(m.dos_memory.largest_free(), before);
}

TEST(Dos, ABreakIsShownBeforeInt23IsAsked) {
    FakeHost host;
    pc::Machine m(host, test_config());
    // The default handler would end the program, so an empty one takes its place.
    m.vectors.set(0x23, m.vectors.add_handler([](pc::IntCall&) {}));
    m.keyboard.ctrl_break();
    m.dos.check_break_in_char_io();
    EXPECT_EQ(host.lines, "^C\r\n");
}

} // namespace
