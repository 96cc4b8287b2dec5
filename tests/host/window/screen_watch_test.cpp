/*
 * Alters one part of the machine's picture at a time and asks the watch after each step whether
 * the screen differs from its last look. Where two looks follow a single change, the first must
 * say yes and the second no, so a look also stores what it saw. The fixture's clock moves in small
 * steps to keep the watch's timed repeat out of the first two tests; the last passes its own
 * times.
 */
#include "host/screen_watch.h"

#include "pc/machine.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace {

class ScreenWatchTest : public ::testing::Test {
  protected:
    FakeHost text{FakeHost::Time::Real};
    pc::Machine m{text, config()};
    host::ScreenWatch watch;
    uint64_t now = 0;

    static pc::MachineConfig config() {
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        return cfg;
    }
    // A look soon after the last one.
    bool changed() { return watch.changed(m, now += 1000); }
};

TEST_F(ScreenWatchTest, TextScreenCellsAndCursor) {
    m.video.set_mode(0x03);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    m.video.write_char_attr(0, 'x', 0x1F, 1);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    m.video.set_cursor(0, 10, 5);
    EXPECT_TRUE(changed());
    m.video.set_cursor_shape(0x20, 0);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
}

TEST_F(ScreenWatchTest, GraphicsMemoryPlanesAndColours) {
    m.video.set_mode(0x13);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    // The last pixel of the screen, written as a program writes it.
    m.mem.write8(pc::FarPtr{0xA000, 63999}, 7);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    const uint8_t red[] = {63, 0, 0};
    m.vga.set_dac_block(255, 1, red);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());

    m.video.set_mode(0x12);
    EXPECT_TRUE(changed());
    m.vga.set_palette_register(15, 0x01);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    const uint8_t byte = 0x80;
    // Byte 38399 is the last of a plane in mode 12h: 80 bytes a row times 480 rows, less one.
    m.vga.write_planar(38399, &byte, 1);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());

    m.video.set_mode(0x03);
    EXPECT_TRUE(changed());
}

TEST_F(ScreenWatchTest, LooksAgainAfterFiveSecondsOfNothing) {
    m.video.set_mode(0x13);
    EXPECT_TRUE(watch.changed(m, 0));
    EXPECT_FALSE(watch.changed(m, 4'999'999));
    EXPECT_TRUE(watch.changed(m, 5'000'000));
    EXPECT_FALSE(watch.changed(m, 5'500'000));
    // Just 0.6 s have passed since the yes at 5'000'000, so the next yes can come from forget()
    // alone.
    watch.forget();
    EXPECT_TRUE(watch.changed(m, 5'600'000));
}

} // namespace
