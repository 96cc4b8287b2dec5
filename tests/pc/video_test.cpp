/*
 * Checks the text screen through the video calls and through the bytes they leave in memory, at
 * segment 0xB800 in colour and 0xB000 in monochrome. Teletype output also goes to host.lines while
 * the screen is a line console; a write straight into video memory takes the screen and ends that.
 * Later tests cover the pages, the retrace bits of port 0x3DA, and how reading that port restarts
 * the index and value order of port 0x3C0.
 */
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VideoTest : ::testing::Test {
    FakeHost host;
    pc::Machine m{host, test_config()};

    uint16_t cell(int col, int row) {
        // Low byte character, high byte attribute: 0x1E61 is 'a' in 0x1E. 80 cells of 2 bytes make
        // a row 160 bytes long.
        return m.mem.read16(pc::FarPtr{0xB800, uint16_t((row * 80 + col) * 2)});
    }
    std::string row_text(int row) {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char(cell(c, row) & 0xFF);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    void tty(const std::string& s) {
        for (char c : s) m.video.teletype(uint8_t(c));
    }
};

TEST_F(VideoTest, PowerOnIsAClearColourScreenWithTheCursorHome) {
    EXPECT_EQ(m.video.get_mode().mode, 3);
    EXPECT_EQ(m.video.get_mode().cols, 80);
    EXPECT_EQ(cell(0, 0), 0x0720);
    EXPECT_EQ(cell(79, 24), 0x0720);
    auto c = m.video.get_cursor(0);
    EXPECT_EQ(c.col, 0);
    EXPECT_EQ(c.row, 0);
    EXPECT_FALSE(m.video.screen_taken());
}

TEST_F(VideoTest, TeletypeActsOnControlCharactersAsALineConsole) {
    // Backspace puts the cursor back on the 'b', so the 'c' replaces it.
    tty("ab\bc\r\nx");
    EXPECT_EQ(cell(0, 0), 0x0761);
    EXPECT_EQ(cell(1, 0), 0x0763);
    EXPECT_EQ(row_text(1), "x");
    EXPECT_EQ(m.video.get_cursor(0).col, 1);
    EXPECT_EQ(host.lines, "ab\bc\r\nx");
    EXPECT_FALSE(m.video.screen_taken()) << "teletype alone leaves the screen a line console";
}

TEST_F(VideoTest, TeletypeKeepsTheCellsAttribute) {
    m.mem.write8(pc::FarPtr{0xB800, 1}, 0x1E);
    tty("a");
    EXPECT_EQ(cell(0, 0), 0x1E61);
    EXPECT_EQ(host.lines, "") << "once the screen is taken nothing goes to the line console";
}

TEST_F(VideoTest, TeletypeWrapsAtColumn80AndScrollsAtTheBottom) {
    for (int r = 0; r < 25; ++r) tty("line " + std::to_string(r) + "\r\n");
    EXPECT_EQ(row_text(0), "line 1");
    EXPECT_EQ(row_text(23), "line 24");
    EXPECT_EQ(row_text(24), "");
    EXPECT_EQ(m.video.get_cursor(0).row, 24);
    // 80 fill the bottom row; the 81st wraps and scrolls them up to row 23.
    tty(std::string(81, 'z'));
    EXPECT_EQ(row_text(23), std::string(80, 'z'));
    EXPECT_EQ(row_text(24), "z");
}

TEST_F(VideoTest, WriteStringUsesItsAttribute) {
    const uint8_t text[] = {'H', 'i', '\r', '\n'};
    m.video.write_string(0, 0x4F, text);
    EXPECT_EQ(cell(0, 0), 0x4F48);
    EXPECT_EQ(cell(1, 0), 0x4F69);
    EXPECT_EQ(m.video.get_cursor(0).row, 1);
}

TEST_F(VideoTest, CursorIsPulledIntoTheScreenAndItsShapeKept) {
    m.video.set_cursor(0, 85, 30);
    auto c = m.video.get_cursor(0);
    EXPECT_EQ(c.col, 79);
    EXPECT_EQ(c.row, 24);
    m.video.set_cursor_shape(0x20, 0x00);
    EXPECT_EQ(m.video.get_cursor(0).start, 0x20);
    m.video.set_cursor_shape(6, 7);
    EXPECT_EQ(m.video.get_cursor(0).start, 6);
    EXPECT_EQ(m.video.get_cursor(0).end, 7);
    EXPECT_TRUE(m.video.screen_taken());
}

TEST_F(VideoTest, ScrollingMovesTheWindowOnlyAndZeroLinesClearsIt) {
    for (int r = 0; r < 5; ++r)
        m.mem.write16(pc::FarPtr{0xB800, uint16_t(r * 160 + 20)}, uint16_t(0x0700 | ('0' + r)));
    // The arguments are lines, fill attribute, then top, left, bottom and right, edges included.
    // Here rows 1 to 3 scroll: '1' is lost, '2' and '3' move up, and row 3 is filled with a blank
    // in 0x1F.
    m.video.scroll_up(1, 0x1F, 1, 10, 3, 10);
    EXPECT_EQ(cell(10, 0) & 0xFF, '0');
    EXPECT_EQ(cell(10, 1) & 0xFF, '2');
    EXPECT_EQ(cell(10, 2) & 0xFF, '3');
    EXPECT_EQ(cell(10, 3), 0x1F20);
    EXPECT_EQ(cell(10, 4) & 0xFF, '4');
    m.video.scroll_down(1, 0x2F, 0, 10, 4, 10);
    EXPECT_EQ(cell(10, 0), 0x2F20);
    EXPECT_EQ(cell(10, 1) & 0xFF, '0');
    m.video.scroll_up(0, 0x07, 0, 0, 24, 79);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(r), "");
}

TEST_F(VideoTest, ReadAndWriteAtTheCursor) {
    m.video.set_cursor(0, 78, 0);
    // Three cells from column 78 reach column 79 and then column 0 of row 1. The cursor stays, so
    // the read below finds the first one.
    m.video.write_char_attr(0, 'Q', 0x1E, 3);
    EXPECT_EQ(cell(78, 0), 0x1E51);
    EXPECT_EQ(cell(79, 0), 0x1E51);
    EXPECT_EQ(cell(0, 1), 0x1E51) << "runs go on in buffer order";
    EXPECT_EQ(m.video.read_char_attr(0), 0x1E51);
    m.video.write_char(0, 'R', 1);
    EXPECT_EQ(cell(78, 0), 0x1E52);
}

TEST_F(VideoTest, AWriteIntoVideoMemoryTakesTheScreen) {
    tty("x");
    EXPECT_FALSE(m.video.screen_taken());
    // 3998 = 24 * 160 + 79 * 2, the character byte of the bottom right cell.
    m.mem.write8(pc::FarPtr{0xB800, 3998}, 'Z');
    EXPECT_TRUE(m.video.screen_taken());
}

TEST_F(VideoTest, ModeSetClearsAndPagesHaveTheirOwnMemory) {
    tty("hello");
    m.video.set_mode(3);
    EXPECT_EQ(row_text(0), "");
    m.video.set_active_page(1);
    // A page shows 80 * 25 * 2 = 4000 bytes, but the next one begins 4096 on.
    EXPECT_EQ(m.video.text_page(1).linear(), 0xB8000u + 4096);
    EXPECT_EQ(m.video.text_cells().data(), m.mem.at(pc::FarPtr{0xB800, 4096}));
}

TEST_F(VideoTest, RetraceBitChangesFromReadToRead) {
    uint8_t first = m.in8(0x3DA) & 1;
    bool changed = false;
    // The test does not move host.now, so the bit has to change with the reads themselves.
    for (int i = 0; i < 4; ++i) changed |= (m.in8(0x3DA) & 1) != first;
    EXPECT_TRUE(changed);
    bool vertical_seen = false;
    for (int i = 0; i < 8; ++i) vertical_seen |= (m.in8(0x3DA) & 8) != 0;
    EXPECT_TRUE(vertical_seen);
}

TEST(VideoMono, MonochromeAdapterUsesB000AndMode7) {
    FakeHost host;
    auto cfg = test_config();
    cfg.mono = true;
    cfg.floppies = 2;
    pc::Machine m(host, cfg);
    // Bits 4 and 5 both set mean monochrome; bits 6 and 7 hold the number of floppy drives less
    // one.
    EXPECT_EQ(m.equipment() & 0x30, 0x30);
    EXPECT_EQ((m.equipment() >> 6) + 1, 2);
    EXPECT_EQ(m.video.get_mode().mode, 7);
    EXPECT_EQ(m.video.text_page(1).seg, 0xB000);
    EXPECT_EQ(m.video.get_cursor(0).start, 11);
    m.video.teletype('M');
    EXPECT_EQ(m.mem.read8(0xB0000), 'M');
}

} // namespace

namespace {

TEST(VideoPages, WriteStringGoesToItsPage) {
    FakeHost host;
    pc::Machine m(host, test_config());
    const uint8_t text[] = {'P', '1'};
    m.video.write_string(1, 0x1E, text);
    EXPECT_EQ(m.mem.read16(pc::FarPtr{0xB800, 4096}), 0x1E50);
    EXPECT_EQ(m.mem.read16(pc::FarPtr{0xB800, 0}), 0x0720) << "the shown page stays as it was";
    EXPECT_EQ(m.video.get_cursor(1).col, 2);
    EXPECT_EQ(m.video.get_cursor(0).col, 0);
    EXPECT_EQ(host.lines, "") << "a hidden page is no line console";
}

} // namespace

namespace {

TEST(AttributePort, ReadingTheStatusSendsPort3C0BackToItsIndex) {
    FakeHost host;
    pc::Machine m(host, test_config());
    m.out8(0x3C0, 0x05); // an index, left without its value
    m.in8(0x3DA);
    m.out8(0x3C0, 0x02); // so this is an index again
    m.out8(0x3C0, 0x15); // and this its value
    EXPECT_EQ(m.vga.palette_register(2), 0x15);
    // Without the status read, 0x02 would have been the value for index 5 and 0x15 the next index.
    EXPECT_NE(m.vga.palette_register(5), 0x02);
}

} // namespace
