/*
 * Opens framed windows with title, body and footer, and checks where they land, what they draw and
 * what closing brings back. A window's rectangle describes only its body; the frame adds 6 columns
 * and 8 rows around it. Opening writes the final position and width back into the rectangle, and
 * closing needs that same rectangle. Windows are closed in reverse order, and the bottom screen
 * row is kept free and saved separately.
 */
#include "player/windows/win.h"

#include "player/windows/win_area.h"
#include "tests/player/player_fixture.h"

namespace {

using player::CountedString;
using player::win_rect;

CountedString text(std::string_view s) {
    return CountedString(255, s);
}

class Win : public ScreenTest {
  protected:
    // Returns the rectangle as the window was really placed, which can differ from what was asked
    // for; win_close must be given this one.
    win_rect open(int16_t x, int16_t y, int16_t w, int16_t h, std::string_view title = "",
                  std::string_view footer = "") {
        win_rect r{x, y, w, h};
        player::win_open(m, r, text(title), text(footer), 0x1F);
        return r;
    }
};

TEST_F(Win, ACentredTextWindowWithTitleLinesFooterAndAWindowInside) {
    win_rect r;
    // The byte 1 and two hex digits set the attribute and take no cell. The literal is split
    // because the compiler would otherwise read the digits as part of the hex escape.
    std::string title = "Titel mit \x01"
                        "0Eeiner Farbe";
    player::win_open_text(m, r, -1, -1, text(title), text("Neunundzwanzig Zeichen lang !"),
                          text("Weiter mit beliebiger Taste ..."
                               " "));
    // The footer decides the width: its 32 characters and 2 more make 34, against 29 for the body.
    // Centring gives x = 37 - 34 / 2 = 20 and y = 9 - 1 / 2 = 9, in whole numbers.
    EXPECT_EQ(r.x, 20);
    EXPECT_EQ(r.y, 9);
    EXPECT_EQ(r.w, 34);
    EXPECT_EQ(r.h, 1);
    Screen s = screen_of(m);
    EXPECT_EQ(s.at(20, 9), (Cell{0xC9, 0x03}));
    EXPECT_EQ(s.at(59, 9), (Cell{0xBB, 0x03}));
    EXPECT_EQ(s.at(59, 17), (Cell{0xBC, 0x03}));
    EXPECT_EQ(s.at(20, 17), (Cell{0xC8, 0x03}));
    EXPECT_EQ(s.at(20, 10), (Cell{0xBA, 0x03}));
    EXPECT_EQ(s.text(23, 10, 22), "Titel mit einer Farbe ");
    EXPECT_EQ(s.at(23, 10).attr, 0x07);
    // The title starts in column 23, and its first 10 characters precede the colour change, so the
    // new attribute begins in column 33.
    EXPECT_EQ(s.at(33, 10).attr, 0x0E);
    for (int y : {11, 15}) {
        EXPECT_EQ(s.at(20, y), (Cell{0xC7, 0x03})) << y;
        EXPECT_EQ(s.at(59, y), (Cell{0xB6, 0x03})) << y;
        for (int x = 21; x < 59; ++x) EXPECT_EQ(s.at(x, y), (Cell{0xC4, 0x03})) << x;
    }
    for (int y : {12, 14}) EXPECT_EQ(s.text(21, y, 38), std::string(38, ' ')) << y;
    EXPECT_EQ(s.text(21, 13, 38), "  Neunundzwanzig Zeichen lang !       ");
    EXPECT_EQ(s.at(23, 13).attr, 0x07);
    EXPECT_EQ(s.text(21, 16, 38), "  Weiter mit beliebiger Taste ...     ");
    EXPECT_EQ(s.cursor_x, 56);
    EXPECT_EQ(s.cursor_y, 16);
    // Nothing outside the frame; row 24 is never covered.
    EXPECT_EQ(s.at(19, 13), before.at(19, 13));
    EXPECT_EQ(s.at(60, 13), before.at(60, 13));
    EXPECT_EQ(s.at(40, 18), before.at(40, 18));

    // A centred window inside another is not centred again but set off from it by 3 columns and 2
    // rows.
    win_rect nested = open(-1, -1, 4, 1);
    EXPECT_EQ(nested.x, 23);
    EXPECT_EQ(nested.y, 11);
    player::win_close(m, nested);
    player::win_close(m, r);
    expect_restored();
    EXPECT_TRUE(player::win_area_empty(m));
}

// A -1 centres that direction alone. A title widens the body to its own length, a footer to its
// length plus 2. Windows are then pushed back onto the screen: x = 70 becomes 64, as 64 + 10 + 6 =
// 80, and y = 12 becomes 10, as 10 + 6 + 8 = 24 leaves the last row free.
TEST_F(Win, WideningAndPlacement) {
    struct Case {
        win_rect asked;
        const char* title;
        const char* footer;
        win_rect placed;
    } cases[] = {
        {{-1, -1, 10, 2}, "", "", {32, 8, 10, 2}},
        {{-1, -1, 10, 2}, "", "Footer twelve", {30, 8, 15, 2}},
        {{-1, -1, 10, 2}, "A title of twenty-five!!", "Footer", {25, 8, 24, 2}},
        {{-1, -1, 10, 2},
         "\x01"
         "1EEscapes",
         "",
         {32, 8, 10, 2}},
        {{70, 3, 10, 2}, "", "", {64, 3, 10, 2}},
        {{5, 12, 10, 6}, "", "", {5, 10, 10, 6}},
        {{0, 0, 74, 16}, "", "", {0, 0, 74, 16}},
        {{3, -1, 10, 3}, "", "", {3, 8, 10, 3}},
    };
    for (const auto& c : cases) {
        win_rect r = c.asked;
        player::win_open(m, r, text(c.title), text(c.footer), 0x1F);
        EXPECT_EQ(r.x, c.placed.x) << c.title << c.footer;
        EXPECT_EQ(r.y, c.placed.y) << c.title << c.footer;
        EXPECT_EQ(r.w, c.placed.w) << c.title << c.footer;
        EXPECT_EQ(r.h, c.placed.h) << c.title << c.footer;
        Screen s = screen_of(m);
        // The frame's lower right corner; the cursor waits three columns to its left, in the
        // footer row.
        EXPECT_EQ(s.at(r.x + r.w + 5, r.y + r.h + 7).ch, 0xBC);
        EXPECT_EQ(s.cursor_x, r.x + r.w + 2);
        EXPECT_EQ(s.cursor_y, r.y + r.h + 6);
        player::win_close(m, r);
        expect_restored();
    }
}

TEST_F(Win, TenDeepAndAnEleventh) {
    std::vector<win_rect> open_windows;
    for (int i = 0; i < 11; ++i) open_windows.push_back(open(-1, -1, 4, 0));
    // From (35, 9) by 3 and 2 each, until the bottom (row 16) stops the rows.
    const int xs[] = {35, 38, 41, 44, 47, 50, 53, 56, 59, 62, 62};
    const int ys[] = {9, 11, 13, 15, 16, 16, 16, 16, 16, 16, 16};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(open_windows[size_t(i)].x, xs[i]) << i + 1;
        EXPECT_EQ(open_windows[size_t(i)].y, ys[i]) << i + 1;
    }
    // The depth stops at 10, which is why the eleventh window lies exactly on the tenth.
    EXPECT_EQ(player::win_depth(m), 10);
    for (int i = 10; i >= 0; --i) player::win_close(m, open_windows[size_t(i)]);
    // With all windows closed the depth is 1, not 0, and eleven closes do not take it lower.
    EXPECT_EQ(player::win_depth(m), 1);
    expect_restored();
}

// A backtick ends a line, and a last line without one counts too. The width is that of the longest
// line in cells, without its colour escapes.
TEST_F(Win, TextLines) {
    struct Case {
        const char* text;
        int w, h;
    } cases[] = {
        {"", 0, 0},
        {"eins`", 4, 1},
        {"eins``", 4, 2},
        {"a`\x01"
         "0Cdrei`zwei",
         4, 3},
    };
    for (const auto& c : cases) {
        win_rect r;
        player::win_open_text(m, r, 10, 3, text(""), text(c.text), text(""));
        EXPECT_EQ(r.h, c.h) << c.text;
        // An empty footer still asks for its 2 extra columns, so no body is narrower than that.
        EXPECT_EQ(r.w, std::max(c.w, 2)) << c.text;
        player::win_close(m, r);
    }
    win_rect r;
    player::win_open_text(m, r, 10, 3, text(""),
                          text("a`\x01"
                               "0Cdrei`zwei"),
                          text(""));
    Screen s = screen_of(m);
    // The body begins 3 columns and 4 rows from the window's corner, here at (13, 7).
    EXPECT_EQ(s.text(13, 7, 4), "a   ");
    EXPECT_EQ(s.text(13, 8, 4), "drei");
    EXPECT_EQ(s.at(13, 8).attr, 0x0C);
    EXPECT_EQ(s.text(13, 9, 4), "zwei");
    // An empty text: two blank rows between the separators.
    player::win_close(m, r);
    player::win_open_text(m, r, 10, 3, text(""), text(""), text(""));
    s = screen_of(m);
    EXPECT_EQ(s.at(10, 5).ch, 0xC7);
    EXPECT_EQ(s.text(11, 6, 6), std::string(6, ' '));
    EXPECT_EQ(s.text(11, 7, 6), std::string(6, ' '));
    EXPECT_EQ(s.at(10, 8).ch, 0xC7);
    player::win_close(m, r);
    expect_restored();
}

TEST_F(Win, LongLinesStayInsideTheFrame) {
    struct Case {
        std::string line;
        int w;
    } cases[] = {
        {std::string(80, 'x'), 72},
        // 72 bytes with an escape measure 69 cells.
        {"\x01"
         "0E" +
             std::string(80, 'x'),
         69},
    };
    for (auto& c : cases) {
        // The E goes into the last cell before the frame and the F into the one that would hit it.
        // For 80 plain characters the width is 72, so the E is character 73 counted from 0 and
        // lands in column 3 + 73 = 76. Text may thus run into the two margin columns but never
        // over the frame.
        c.line[c.line.size() - 80 + size_t(c.w) + 1] = 'E';
        c.line[c.line.size() - 80 + size_t(c.w) + 2] = 'F';
        win_rect r;
        player::win_open_text(m, r, 0, 0, text(""), text(c.line), text(""));
        EXPECT_EQ(r.w, c.w);
        Screen s = screen_of(m);
        // The last cell of the body, then the frame.
        EXPECT_EQ(s.at(r.w + 4, 4).ch, 'E');
        EXPECT_EQ(s.at(r.w + 5, 4).ch, 0xBA);
        player::win_close(m, r);
        expect_restored();
    }
}

TEST_F(Win, UnsavedWindowStaysOnClose) {
    // Room for the bottom row (11 paragraphs), not for the window.
    use_up_memory(m, 20);
    // The window covers 36 by 10 cells, 720 bytes, which is too much for what is left. It is drawn
    // all the same, with a warning at the top right.
    win_rect r = open(10, 5, 30, 2, "Titel");
    Screen shown = screen_of(m);
    EXPECT_EQ(shown.at(10, 5), (Cell{0xC9, 0x1F}));
    EXPECT_EQ(shown.text(13, 6, 5), "Titel");
    EXPECT_EQ(shown.text(62, 0, 18), " Speichermangel ! ");
    EXPECT_EQ(shown.at(62, 0).attr, 0x40);

    // Changing the bottom row shows that closing restores it from its own save, although the
    // window itself has none and stays on the screen.
    player::con_fill_cells(m, 0, 24, 80, '#', 0x07);
    player::win_close(m, r);
    Screen after = screen_of(m);
    for (int y = 5; y < 15; ++y) EXPECT_EQ(after.text(10, y, 36), shown.text(10, y, 36)) << y;
    EXPECT_EQ(after.text(0, 24, 80), before.text(0, 24, 80));
    EXPECT_TRUE(player::win_area_empty(m));

    // The count is spent: the next window is saved and restored as usual.
    before = screen_of(m);
    r = open(-1, -1, 4, 0);
    player::win_close(m, r);
    expect_restored();
}

// With both saves failing the window still appears and can be closed. Its frame stays, but the
// depth goes back to 1 as after any other close.
TEST_F(Win, NoMemoryAtAll) {
    use_up_memory(m);
    win_rect r = open(-1, -1, 20, 3, "Titel", "Fuss");
    player::win_close(m, r);
    Screen s = screen_of(m);
    EXPECT_EQ(s.at(r.x, r.y).ch, 0xC9);
    EXPECT_EQ(s.text(62, 0, 18), " Speichermangel ! ");
    EXPECT_EQ(player::win_depth(m), 1);
    // Two beeps, one for each save that failed.
    EXPECT_EQ(host.beeps().size(), 2u);
}

} // namespace
