/*
 * Opens rectangular areas on an 80 by 25 text screen, compares single cells, and closes them to
 * see that what lay beneath comes back. Opening saves the covered cells and the cursor in DOS
 * memory, and closing takes the newest save first. The base fixture supplies the machine and the
 * screen as it was before, against which restoring is checked.
 */
#include "player/windows/win_area.h"

#include "tests/player/player_fixture.h"

namespace {

using player::win_area_close;
using player::win_area_open;

class WinArea : public ScreenTest {
  protected:
    // Cells of the screen that differ from `before`.
    int changed_outside(int x, int y, int w, int h) {
        Screen now = screen_of(m);
        int n = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                // The right and lower bounds are exclusive, so an area 20 wide at column 10 ends
                // with column 29.
                bool inside = c >= x && c < x + w && r >= y && r < y + h;
                if (!inside && !(now.at(c, r) == before.at(c, r))) ++n;
            }
        return n;
    }
};

TEST_F(WinArea, Style3FramesAndClears) {
    // The last column is 10 + 20 - 1 = 29 and the last row 5 + 6 - 1 = 10. The frame takes the
    // first attribute, 0x40, and the cleared inside the second, 0x1E.
    ASSERT_TRUE(win_area_open(m, 10, 5, 20, 6, 3, 0x40, 0x1E));
    Screen s = screen_of(m);
    EXPECT_EQ(s.at(10, 5), (Cell{0xD5, 0x40}));
    EXPECT_EQ(s.at(29, 5), (Cell{0xB8, 0x40}));
    EXPECT_EQ(s.at(29, 10), (Cell{0xBE, 0x40}));
    EXPECT_EQ(s.at(10, 10), (Cell{0xD4, 0x40}));
    for (int x = 11; x < 29; ++x) {
        EXPECT_EQ(s.at(x, 5), (Cell{0xCD, 0x40}));
        EXPECT_EQ(s.at(x, 10), (Cell{0xCD, 0x40}));
        for (int y = 6; y < 10; ++y) EXPECT_EQ(s.at(x, y), (Cell{' ', 0x1E})) << x << "," << y;
    }
    for (int y = 6; y < 10; ++y) {
        EXPECT_EQ(s.at(10, y), (Cell{0xB3, 0x40}));
        EXPECT_EQ(s.at(29, y), (Cell{0xB3, 0x40}));
    }
    EXPECT_EQ(changed_outside(10, 5, 20, 6), 0);
    // Drawing moved no cursor; closing puts every cell back.
    EXPECT_EQ(screen_of(m).cursor_x, before.cursor_x);
    EXPECT_TRUE(win_area_close(m));
    expect_restored();
}

TEST_F(WinArea, FrameStyles) {
    struct Case {
        uint8_t style;
        uint8_t corner, horizontal, vertical;
    } cases[] = {{1, 0xDA, 0xC4, 0xB3}, {2, 0xC9, 0xCD, 0xBA}, {3, 0xD5, 0xCD, 0xB3}};
    for (const auto& c : cases) {
        // 3 by 3 is the smallest area that has both a frame and an inside, here the single cell
        // (1, 1).
        ASSERT_TRUE(win_area_open(m, 0, 0, 3, 3, c.style, 0x70, 0x07));
        Screen s = screen_of(m);
        EXPECT_EQ(s.at(0, 0), (Cell{c.corner, 0x70}));
        EXPECT_EQ(s.at(1, 0).ch, c.horizontal);
        EXPECT_EQ(s.at(0, 1).ch, c.vertical);
        EXPECT_EQ(s.at(1, 1), (Cell{' ', 0x07}));
        EXPECT_TRUE(win_area_close(m));
    }
    expect_restored();
}

// A frame needs at least 3 columns and 3 rows. Below that the style is ignored and the whole area
// is cleared with the inside attribute, just as for style 0.
TEST_F(WinArea, Style0AndNarrowFramesClearEverything) {
    struct Case {
        uint8_t style;
        int w, h;
    } cases[] = {{0, 5, 4}, {2, 2, 5}, {1, 5, 2}, {3, 1, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(win_area_open(m, 40, 12, uint16_t(c.w), uint16_t(c.h), c.style, 0x40, 0x5A));
        Screen s = screen_of(m);
        for (int y = 12; y < 12 + c.h; ++y)
            for (int x = 40; x < 40 + c.w; ++x)
                EXPECT_EQ(s.at(x, y), (Cell{' ', 0x5A})) << int(c.style) << " " << x << "," << y;
        EXPECT_EQ(changed_outside(40, 12, c.w, c.h), 0);
        EXPECT_TRUE(win_area_close(m));
        expect_restored();
    }
}

TEST_F(WinArea, Style255OnlySaves) {
    ASSERT_TRUE(win_area_open(m, 0, 24, 80, 1, player::WIN_AREA_SAVE_ONLY, 0, 0));
    // Nothing may be drawn yet. The row and the cursor are changed afterwards by hand, so that
    // closing has something to put back.
    expect_restored();
    player::con_fill_cells(m, 0, 24, 80, 'Z', 0x4E);
    player::con_goto(m, 50, 3);
    EXPECT_TRUE(win_area_close(m));
    expect_restored();
}

TEST_F(WinArea, LastInFirstOut) {
    ASSERT_TRUE(win_area_open(m, 5, 5, 30, 10, 2, 0x40, 0x07));
    player::con_goto(m, 10, 10);
    player::con_fill_cells(m, 6, 6, 10, 'a', 0x07);
    Screen first = screen_of(m);
    // This area covers columns 20 to 34 and rows 8 to 14 of the first one. Closing it must bring
    // back the first area as it was last, with the a's and the cursor at (10, 10), and not the
    // original screen.
    ASSERT_TRUE(win_area_open(m, 20, 8, 30, 10, 1, 0x30, 0x07));
    player::con_goto(m, 60, 20);
    EXPECT_TRUE(win_area_close(m));
    Screen back = screen_of(m);
    EXPECT_TRUE(back.same_cells(first));
    EXPECT_EQ(back.cursor_x, 10);
    EXPECT_EQ(back.cursor_y, 10);
    EXPECT_TRUE(win_area_close(m));
    expect_restored();
    EXPECT_TRUE(player::win_area_empty(m));
}

TEST_F(WinArea, WholeScreen) {
    ASSERT_TRUE(win_area_open(m, 0, 0, 80, 25, 2, 0x40, 0x07));
    // (79, 24) is the very last cell of the screen, the limit for position plus size.
    EXPECT_EQ(screen_of(m).at(79, 24).ch, 0xBC);
    EXPECT_TRUE(win_area_close(m));
    expect_restored();
}

// A width or height of 0 is refused even for style 0 and saves nothing, so the close after it
// still finds an empty stack.
TEST_F(WinArea, NothingToDo) {
    EXPECT_FALSE(win_area_close(m));
    EXPECT_FALSE(win_area_open(m, 10, 10, 0, 5, 2, 0x40, 0x07));
    EXPECT_FALSE(win_area_open(m, 10, 10, 5, 0, 0, 0x40, 0x07));
    EXPECT_TRUE(player::win_area_empty(m));
    EXPECT_FALSE(win_area_close(m));
    expect_restored();
}

// The save comes before the drawing: when it fails, the screen stays untouched, nothing is left to
// close, and the DOS code 8 can be read afterwards.
TEST_F(WinArea, OutOfMemoryDrawsNothing) {
    use_up_memory(m);
    EXPECT_FALSE(win_area_open(m, 10, 10, 5, 5, 2, 0x40, 0x07));
    EXPECT_EQ(player::mem_last_error(m), 8);
    EXPECT_TRUE(player::win_area_empty(m));
    expect_restored();
}

TEST_F(WinArea, BlocksGoBackToDos) {
    uint16_t free_before = m.dos_memory.largest_free();
    ASSERT_TRUE(win_area_open(m, 0, 0, 80, 25, 0, 0, 0x07));
    // Header and 4000 bytes of cells: 251 paragraphs and the block's own.
    EXPECT_EQ(m.dos_memory.largest_free(), free_before - 252);
    EXPECT_TRUE(win_area_close(m));
    // The size is equal again only if the freed block has joined the free memory next to it.
    EXPECT_EQ(m.dos_memory.largest_free(), free_before);
}

} // namespace
