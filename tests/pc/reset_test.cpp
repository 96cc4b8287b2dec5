/*
 * Compares a machine that was reset with one newly built at the same host time, and follows how
 * long objects kept in a machine live. For the comparison a program first leaves the machine in
 * disorder, then reset gives it a second configuration, and snapshots of both machines must be
 * equal. The other tests put objects in the program and resident stores: the first is emptied when
 * its run ends, the second at reset. A reset is refused with an exception while a program runs.
 */
#include "pc/machine.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// What a program can see of a machine, beside the bytes of its memory.
struct Seen {
    std::vector<uint8_t> memory;
    uint64_t ticks;
    uint16_t equipment, largest_free;
    uint8_t disk, mode;
    std::vector<uint8_t> vga;
    std::vector<uint8_t> tail;

    bool operator==(const Seen&) const = default;
};

Seen seen(pc::Machine& m) {
    Seen s;
    const uint8_t* bytes = m.mem.at(uint32_t(0));
    s.memory.assign(bytes, bytes + pc::Memory::kSize);
    s.ticks = m.ticks();
    s.equipment = m.equipment();
    s.largest_free = m.dos_memory.largest_free();
    s.disk = m.dos.current_disk_without_break();
    s.mode = m.video.mode();
    // 16 palette registers, then 256 * 3 DAC bytes: 784 in a fixed order, so equal vectors mean
    // equal colours.
    for (int k = 0; k < 16; ++k) s.vga.push_back(m.vga.palette_register(uint8_t(k)));
    for (int i = 0; i < 256; ++i)
        for (uint8_t c : m.vga.dac(uint8_t(i))) s.vga.push_back(c);
    s.tail = m.dos.command_tail();
    return s;
}

pc::MachineConfig config_b(const std::filesystem::path& dir) {
    pc::MachineConfig cfg;
    cfg.drives['D'] = dir.string();
    cfg.mono = true;
    cfg.floppies = 2;
    cfg.memory_kb = 256;
    // The BIOS count at 40:6C starts here while ticks() starts at 0, so the two can be told apart
    // after the reset.
    cfg.start_ticks = 1000;
    cfg.args = {"B", "-X"};
    return cfg;
}

struct Temp {
    // The process id keeps test processes running at the same time out of each other's directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("reset_test_" + std::to_string(::getpid()));
    Temp() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "F.TXT") << "x";
    }
    ~Temp() { std::filesystem::remove_all(dir); }
};

// A program that leaves as much behind as a program can: memory taken,
// vectors and handlers, a graphics mode with its palette, a sounding
// speaker, an open file, keys typed ahead, a break noted, another drive,
// ticks gone by.
void dirty(pc::Machine& m) {
    m.dos.allocate(100);
    m.vectors.set(0x1C, m.vectors.add_handler([](pc::IntCall&) {}));
    m.vectors.set(0x60, {0x1234, 0x5678});
    m.video.set_mode(0x13);
    uint8_t rgb[3] = {1, 2, 3};
    m.vga.set_dac_block(5, 1, rgb);
    // Channel 2, low byte then high byte: divisor 0x1000 = 4096 gives about 291 Hz. Setting bits 0
    // and 1 of port 0x61 then lets it sound.
    m.out8(0x43, 0xB6);
    m.out8(0x42, 0x00);
    m.out8(0x42, 0x10);
    m.out8(0x61, 0x03);
    m.files.open("D:\\F.TXT", 0);
    m.keyboard.push(pc::keys::kEsc);
    m.mem.write8(pc::FarPtr{0x2000, 0}, 0xAA);
    m.dos.set_current_disk(3);
    m.cli();
}

TEST(Reset, AMachineResetIsTheMachineNewlySwitchedOn) {
    Temp t;
    FakeHost host;
    pc::MachineConfig a = test_config();
    a.drives['D'] = t.dir.string();
    pc::Machine m(host, a);
    m.run(dirty);
    // Once more outside a run: with no program end to follow, the leftovers are still there when
    // the reset comes.
    dirty(m);
    pc::FarPtr handler = m.vectors.get(0x1C);
    // dirty left interrupts off, so the ticks of these five seconds are held back until sti lets
    // them in.
    host.now += 5'000'000;
    m.sti();
    ASSERT_GT(m.ticks(), 0u);
    ASSERT_NE(host.speaker_log.back(), 0u);

    m.reset(config_b(t.dir));
    EXPECT_EQ(host.speaker_log.back(), 0u) << "the speaker falls silent";

    FakeHost fresh_host;
    // Both clocks must start at the same host time, or the ticks below would come at different
    // moments.
    fresh_host.now = host.now;
    pc::Machine fresh(fresh_host, config_b(t.dir));
    EXPECT_TRUE(seen(m) == seen(fresh));
    EXPECT_EQ(m.ticks(), 0u);
    EXPECT_TRUE(m.interrupts_enabled());
    EXPECT_TRUE(m.keyboard.empty());
    EXPECT_FALSE(m.vectors.has_handler(handler));
    auto opened = m.files.open("D:\\F.TXT", 0);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.value, fresh.files.open("D:\\F.TXT", 0).value) << "no handle left open";
    EXPECT_EQ(m.in8(0x61), 0);

    // The clock counts from the reset: the first tick comes as on a machine
    // switched on then.
    host.now += 60'000;
    fresh_host.now += 60'000;
    m.safe_point();
    fresh.safe_point();
    EXPECT_EQ(m.ticks(), 1u);
    EXPECT_EQ(m.ticks(), fresh.ticks());
    EXPECT_EQ(m.mem.read32(pc::FarPtr{0x40, 0x6C}), 1001u);
}

TEST(Reset, WhatAProgramKeepsGoesWhenItEndsAndWhatStaysResidentAtReset) {
    struct Note {
        int* gone;
        ~Note() { ++*gone; }
    };
    struct Resident {
        int* gone;
        ~Resident() { ++*gone; }
    };
    FakeHost host;
    pc::Machine m(host, test_config());
    int program_gone = 0, resident_gone = 0;
    m.run([&](pc::Machine& m) {
        m.program().emplace<Note>(&program_gone);
        m.resident().emplace<Resident>(&resident_gone);
        EXPECT_NE(m.program().find<Note>(), nullptr);
        m.dos.terminate(3);
    });
    EXPECT_EQ(program_gone, 1) << "the run ended, through terminate";
    EXPECT_EQ(m.program().find<Note>(), nullptr);
    EXPECT_NE(m.resident().find<Resident>(), nullptr);

    m.run([&](pc::Machine& m) {
        EXPECT_EQ(m.program().find<Note>(), nullptr) << "a new run starts with nothing";
        EXPECT_NE(m.resident().find<Resident>(), nullptr) << "resident code is still there";
    });
    EXPECT_EQ(resident_gone, 0);
    m.reset(test_config());
    EXPECT_EQ(resident_gone, 1);
    EXPECT_EQ(m.resident().find<Resident>(), nullptr);
}

TEST(Reset, NotWhileAProgramRuns) {
    FakeHost host;
    pc::Machine m(host, test_config());
    m.run([](pc::Machine& m) { EXPECT_THROW(m.reset(test_config()), std::logic_error); });
}

TEST(Reset, AProgramRunInsideAnotherKeepsItsOwnStore) {
    struct Mark {
        int n;
    };
    FakeHost host;
    pc::Machine m(host, test_config());
    m.run([&](pc::Machine& m) {
        m.program().emplace<Mark>(1);
        int code = m.run([](pc::Machine& m) {
            EXPECT_EQ(m.program().find<Mark>(), nullptr);
            m.program().emplace<Mark>(2);
            // Ends the inner run alone; its code becomes the value of that run, and the outer
            // program goes on with its own Mark.
            m.dos.terminate(7);
        });
        EXPECT_EQ(code, 7);
        ASSERT_NE(m.program().find<Mark>(), nullptr);
        EXPECT_EQ(m.program().find<Mark>()->n, 1);
    });
}

} // namespace
