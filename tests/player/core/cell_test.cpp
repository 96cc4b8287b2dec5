/*
 * Runs the cell services on a machine set up by a Rig, then reads video memory and the cursor back
 * through that Rig. A cell is a 16-bit word with the character in the low byte and the attribute
 * in the high byte, on a page of 80 by 25. Tests that care about untouched cells lay down a
 * pattern or save the old value first, since a call that writes too much would otherwise go
 * unseen.
 */
#include "player/core/cell.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using namespace player;

TEST(CellService, PositionsArePulledIntoTheScreen) {
    for (bool mono : {false, true}) {
        Rig r(Rig::config(mono));
        cell_fill(r.m, 90, 30, 1, 'X', 0x1E);
        // Column 90 and row 30 are pulled to 79 and 24; 0x1E58 is attribute 0x1E over 'X' (0x58).
        EXPECT_EQ(r.cell(79, 24), 0x1E58) << "mono " << mono;
        cell_cursor_set(r.m, 85, 30);
        EXPECT_EQ(r.cursor().col, 79);
        EXPECT_EQ(r.cursor().row, 24);
    }
}

TEST(CellService, RunsGoOnAtTheNextRowAndStopAtTheEndOfThePage) {
    Rig r;
    cell_fill(r.m, 78, 3, 4, 'a', 0x07);
    EXPECT_EQ(r.row(3).substr(78), "aa");
    EXPECT_EQ(r.row(4).substr(0, 3), "aa");

    // A page takes 80 * 25 * 2 = 4000 bytes, so this is the first word after it. Of the ten cells
    // asked for from column 78 of row 24, just two fit.
    uint16_t beyond = r.m.mem.read16(r.page() + 4000);
    cell_fill(r.m, 78, 24, 10, 'z', 0x4F);
    EXPECT_EQ(r.cell(78, 24), 0x4F7A);
    EXPECT_EQ(r.cell(79, 24), 0x4F7A);
    EXPECT_EQ(r.m.mem.read16(r.page() + 4000), beyond);
}

TEST(CellService, WritesAndReadsCellsCharactersAndAttributes) {
    for (bool mono : {false, true}) {
        Rig r(Rig::config(mono));
        r.pattern();
        std::vector<uint8_t> saved(2 * 100);
        cell_read(r.m, 70, 10, 100, saved.data());
        EXPECT_EQ(saved[0], r.ch(70, 10));
        EXPECT_EQ(saved[1], r.attr(70, 10));
        // Ten cells fill row 10 from column 70, so cell 15 of the run is column 5 of row 11. Each
        // takes two bytes, character first.
        EXPECT_EQ(saved[2 * 15], r.ch(5, 11));

        const uint8_t text[] = {'H', 'i', '!'};
        uint8_t attr_before = r.attr(1, 2);
        cell_write_text(r.m, 0, 2, 3, text);
        EXPECT_EQ(r.row(2).substr(0, 3), "Hi!");
        EXPECT_EQ(r.attr(1, 2), attr_before);

        cell_write_text_attr(r.m, 0, 5, 3, text, 0x70);
        EXPECT_EQ(r.cell(2, 5), 0x7021);

        uint8_t ch_before = r.ch(40, 6);
        cell_fill_attr(r.m, 40, 6, 2, 0x0C);
        EXPECT_EQ(r.cell(40, 6), uint16_t(0x0C00 | ch_before));

        cell_write(r.m, 70, 10, 100, saved.data());
        std::vector<uint8_t> again(saved.size());
        cell_read(r.m, 70, 10, 100, again.data());
        EXPECT_EQ(again, saved) << "mono " << mono;
    }
}

TEST(CellService, BufferFollowsTheAdapterAndTheActivePage) {
    Rig colour;
    EXPECT_EQ(cell_buffer(colour.m), (pc::FarPtr{0xB800, 0}));
    colour.m.video.set_active_page(1);
    EXPECT_EQ(cell_buffer(colour.m), (pc::FarPtr{0xB800, 0x1000}));
    cell_fill(colour.m, 0, 0, 1, 'P', 0x07);
    EXPECT_EQ(colour.cell(0, 0, 1), 0x0750);
    EXPECT_NE(colour.cell(0, 0, 0), 0x0750);

    Rig mono(Rig::config(true));
    mono.m.video.set_active_page(1);
    // Monochrome stays at offset 0 even after page 1 is asked for.
    EXPECT_EQ(cell_buffer(mono.m), (pc::FarPtr{0xB000, 0}));
}

TEST(CellService, ScrollRules) {
    Rig r;
    r.pattern();
    auto before = std::vector<uint8_t>(r.m.mem.at(r.page()), r.m.mem.at(r.page()) + 4000);
    auto screen = [&] {
        return std::vector<uint8_t>(r.m.mem.at(r.page()), r.m.mem.at(r.page()) + 4000);
    };

    cell_scroll_up(r.m, 0, 0, 79, 24, 0, 0x07);
    cell_scroll_down(r.m, 0, 0, 79, 24, 0, 0x07);
    EXPECT_EQ(screen(), before) << "a line count of 0 does nothing";

    uint16_t below = r.cell(10, 6);
    // Row 6 moves up to row 5 within columns 10 to 19, and the freed row 8 gets blanks in 0x1F.
    // Column 20 lies just outside the window.
    cell_scroll_up(r.m, 10, 5, 19, 8, 1, 0x1F);
    EXPECT_EQ(r.cell(10, 5), below);
    EXPECT_EQ(r.cell(10, 8), 0x1F20);
    EXPECT_EQ(r.cell(20, 5), before[(5 * 80 + 20) * 2] | before[(5 * 80 + 20) * 2 + 1] << 8);

    // The corner is pulled to 79,24, and a count of 99 exceeds the five rows of the window, so it
    // is blanked whole.
    cell_scroll_down(r.m, 0, 20, 200, 100, 99, 0x2E);
    for (int y = 20; y < 25; ++y) EXPECT_EQ(r.row(y), "") << y;
    EXPECT_EQ(r.attr(79, 24), 0x2E);
    EXPECT_NE(r.row(19), "");

    r.pattern();
    // A count of 3 would blank three rows of a full window, yet with -1 for both far edges the
    // whole page must come out blank.
    cell_scroll_up(r.m, 0, 0, -1, -1, 3, 0x07);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(r.cell(x, y), 0x0720) << x << "," << y;
}

TEST(CellService, CursorShapeAndHiddenCursor) {
    Rig r;
    cell_cursor_shape(r.m, {6, 7, 0});
    EXPECT_EQ(r.cursor().start, 6);
    EXPECT_EQ(r.cursor().end, 7);
    cell_cursor_shape(r.m, {6, 7, -1});
    // Start 0x20 sets the bit that turns the cursor off in the video controller.
    EXPECT_EQ(r.cursor().start, 0x20);
    EXPECT_EQ(r.cursor().end, 0);
}

TEST(CellService, TeletypeActsAtTheCursor) {
    Rig r;
    cell_cursor_set(r.m, 0, 24);
    // The line feed on row 24 scrolls the page, which carries "ab" up to row 23 before 'c' is
    // written.
    const uint8_t text[] = {'a', 'b', '\r', '\n', 'c'};
    cell_teletype(r.m, text, sizeof text);
    EXPECT_EQ(r.row(23), "ab");
    EXPECT_EQ(r.row(24), "c");
    EXPECT_EQ(r.cursor().col, 1);
    EXPECT_EQ(r.cursor().row, 24);
}

} // namespace
