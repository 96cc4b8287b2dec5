/*
 * Checks the exact bytes sent to the terminal for a PC text screen, from a single colour change up
 * to a whole frame. The screen is a flat array of character and attribute bytes;
 * ShownScreen::update compares it with what it last recorded and returns runs of cells, which
 * ScreenWriter::draw turns into text, colours and cursor moves. ScreenWriter::cursor then places
 * and shapes the cursor. Both objects remember what went out, so the calls in a test build on each
 * other and their order matters: update feeds draw, and cursor follows draw.
 */
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/sgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::CellRun;
using host::CursorShape;
using host::ScreenWriter;
using host::ShownScreen;
using host::TermCaps;

constexpr int kCols = 80, kRows = 25;

// Two bytes a cell, the character first and its attribute after it, so 80 by 25 cells make 4000
// bytes.
std::vector<uint8_t> blank_screen(uint8_t attr = 0x07) {
    std::vector<uint8_t> cells(kCols * kRows * 2);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = attr;
    }
    return cells;
}

// Nothing is clipped: text running past column 79 goes on in the next row, and past the last cell
// it would write outside the vector. The bytes are the PC's character codes, not UTF-8. Column 3
// of row 2 starts at byte (2 * 80 + 3) * 2 = 326.
void put(std::vector<uint8_t>& cells, int col, int row, std::string_view text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
        size_t at = size_t(row * kCols + col + int(i)) * 2;
        cells[at] = uint8_t(text[i]);
        cells[at + 1] = attr;
    }
}

// Everything but the colour depth keeps its default, so a test using this varies one thing.
host::TermCaps caps_of(host::ColourDepth depth) {
    host::TermCaps c;
    c.colours = depth;
    return c;
}

// The low four bits of an attribute are the foreground, the next three the background, the top bit
// blinking. The PC counts blue as 1 and red as 4, ANSI the other way round: 0x4E, yellow on red,
// becomes 93;41, not 93;44.
TEST(Sgr, AttributesToColours) {
    struct Case {
        uint8_t attr;
        TermCaps caps;
        bool mono;
        std::string sgr;
    };
    using host::ColourDepth;
    // Default capabilities give sixteen colours, with bright foregrounds as 90 to 97. With eight,
    // brightness has to come from bold: 0x0F is 97 in the first and 1;37 in the second.
    const TermCaps ansi{}, truecolor = caps_of(ColourDepth::Direct),
                           eight = caps_of(ColourDepth::Ansi8),
                           cube = caps_of(ColourDepth::Cube256), none = caps_of(ColourDepth::None);
    // A terminal without blinking just loses the 5: 0xF0 keeps the plain background 47 and does
    // not turn to a bright one.
    TermCaps no_blink;
    no_blink.caps.drop(host::Cap::Blink);
    // In mono the attribute chooses a style, not colours: 0x01 is underlined, 0x70 reversed, 0x00
    // hidden, and 0x89 bright, underlined and blinking at once. With no colours at all, 0x1F keeps
    // its brightness alone.
    const Case cases[] = {
        {0x07, ansi, false, "\x1b[0;37;40m"},
        {0x1F, ansi, false, "\x1b[0;97;44m"},
        {0x4E, ansi, false, "\x1b[0;93;41m"},
        {0x62, ansi, false, "\x1b[0;32;43m"},
        {0x8C, ansi, false, "\x1b[0;5;91;40m"},
        {0xF0, ansi, false, "\x1b[0;5;30;47m"},
        {0xF0, no_blink, false, "\x1b[0;30;47m"},
        {0x0F, eight, false, "\x1b[0;1;37;40m"},
        {0x1E, truecolor, false, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        // Black and white are exact in the palette's cube, and shorter.
        {0x06, truecolor, false, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
        {0x7F, truecolor, false, "\x1b[0;38;2;255;255;255;48;2;170;170;170m"},
        {0x97, truecolor, false, "\x1b[0;5;38;2;170;170;170;48;2;0;0;170m"},
        {0x07, cube, false, "\x1b[0;38;5;248;48;5;16m"},
        {0x1E, cube, false, "\x1b[0;38;5;227;48;5;19m"},
        {0x70, none, false, "\x1b[0;7m"},
        {0x1F, none, false, "\x1b[0;1m"},
        {0x07, ansi, true, "\x1b[m"},
        {0x70, ansi, true, "\x1b[0;7m"},
        {0x01, truecolor, true, "\x1b[0;4m"},
        {0x0F, ansi, true, "\x1b[0;1m"},
        {0x00, ansi, true, "\x1b[0;8m"},
        {0x89, ansi, true, "\x1b[0;1;4;5m"},
    };
    for (const Case& c : cases) {
        std::string out;
        host::append_sgr(out, c.attr, c.caps, c.mono);
        EXPECT_EQ(out, c.sgr) << std::hex << int(c.attr) << " depth " << int(c.caps.colours);
    }
}

// From one attribute to the next only what differs goes out, unless a reset
// and the new attribute's parts are shorter.
TEST(Sgr, ChangesOnlyWhatDiffers) {
    struct Case {
        uint8_t from, to;
        host::ColourDepth depth;
        bool mono;
        std::string sgr;
    };
    using host::ColourDepth;
    // 0x9F to 0x2E changes blinking and both colours: 25;93;42 is one byte longer than 0;93;42, so
    // the reset wins. From 0x89 to 0x09 in mono, 25 alone beats a reset that would have to set
    // bold and underline again.
    const Case cases[] = {
        {0x07, 0x07, ColourDepth::Ansi16, false, ""},
        {0x07, 0x0F, ColourDepth::Ansi16, false, "\x1b[97m"},
        {0x07, 0x17, ColourDepth::Ansi16, false, "\x1b[44m"},
        {0x1F, 0x9F, ColourDepth::Ansi16, false, "\x1b[5m"},
        {0x9F, 0x1F, ColourDepth::Ansi16, false, "\x1b[25m"},
        {0x9F, 0x2E, ColourDepth::Ansi16, false, "\x1b[0;93;42m"},
        {0x0F, 0x07, ColourDepth::Ansi8, false, "\x1b[22m"},
        {0x07, 0x0F, ColourDepth::Direct, false, "\x1b[38;2;255;255;255m"},
        {0x17, 0x1E, ColourDepth::Cube256, false, "\x1b[38;5;227m"},
        {0x0F, 0x07, ColourDepth::Ansi16, true, "\x1b[m"},
        {0x89, 0x09, ColourDepth::Ansi16, true, "\x1b[25m"},
        {0x07, 0x70, ColourDepth::Ansi16, true, "\x1b[7m"},
        // Without colour the VT100's set: only the reset turns a part off.
        {0x70, 0x07, ColourDepth::None, false, "\x1b[m"},
        {0x7F, 0x70, ColourDepth::None, false, "\x1b[0;7m"},
    };
    for (const Case& c : cases) {
        const TermCaps caps = caps_of(c.depth);
        // Both sides are worked out for the same terminal and mode, since the difference is taken
        // between what the terminal shows, not between attribute bytes.
        const host::Rendition from = host::rendition_for(c.from, caps, c.mono);
        std::string out;
        host::append_rendition(out, &from, host::rendition_for(c.to, caps, c.mono), caps);
        EXPECT_EQ(out, c.sgr) << std::hex << int(c.from) << " to " << int(c.to);
    }
}

// Positions go in counted from 0 and come out counted from 1, with a 1 left out where it is the
// default. A start of -1, -1 means the place is unknown, so that an absolute address is needed.
TEST(ScreenWriter, ShortestCursorMoves) {
    struct Case {
        int from_col, from_row, col, row;
        host::ColourDepth depth;
        std::string seq;
    };
    using host::ColourDepth;
    // The fewest bytes win. From 60,4 to 2,5 a line feed and a column address take 5 bytes, the
    // full address 6. Line feeds keep the column here, which holds in raw mode, where output is
    // not processed. Two of them beat a 4-byte move down, sixteen lose to the 5 bytes of \x1b[16B.
    // Without colours the column address G is not used, so 70,2 to 1,2 goes by CR and one step
    // right.
    const Case cases[] = {
        {-1, -1, 0, 0, ColourDepth::Ansi16, "\x1b[H"},
        {-1, -1, 0, 4, ColourDepth::Ansi16, "\x1b[5H"},
        {-1, -1, 9, 0, ColourDepth::Ansi16, "\x1b[;10H"},
        {-1, -1, 9, 4, ColourDepth::Ansi16, "\x1b[5;10H"},
        {10, 4, 11, 4, ColourDepth::Ansi16, "\x1b[C"},
        {10, 4, 30, 4, ColourDepth::Ansi16, "\x1b[20C"},
        {30, 4, 10, 4, ColourDepth::Ansi16, "\x1b[20D"},
        {79, 4, 0, 4, ColourDepth::Ansi16, "\r"},
        {79, 4, 0, 5, ColourDepth::Ansi16, "\r\n"},
        {40, 4, 40, 6, ColourDepth::Ansi16, "\n\n"},
        {40, 4, 40, 20, ColourDepth::Ansi16, "\x1b[16B"},
        {40, 20, 40, 19, ColourDepth::Ansi16, "\x1b[A"},
        {60, 4, 2, 5, ColourDepth::Ansi16, "\n\x1b[3G"},
        {70, 2, 3, 2, ColourDepth::Ansi16, "\x1b[4G"},
        {70, 2, 1, 2, ColourDepth::None, "\r\x1b[C"},
        {70, 20, 70, 1, ColourDepth::Ansi16, "\x1b[2d"},
        {5, 20, 60, 2, ColourDepth::Ansi16, "\x1b[3;61H"},
    };
    for (const Case& c : cases) {
        std::string out;
        host::append_move(out, c.from_col, c.from_row, c.col, c.row, caps_of(c.depth));
        EXPECT_EQ(out, c.seq) << c.from_col << ',' << c.from_row << " to " << c.col << ',' << c.row;
    }
}

TEST(Sgr, CursorShapes) {
    struct Case {
        uint8_t start, end;
        bool mono, visible;
        CursorShape shape;
    };
    // Start and end are scan lines within the character cell. Four lines, 4 to 7, already make a
    // block, three an underline. Bit 0x20 in the start hides the cursor, and so does a start below
    // the end, as in 7 to 6.
    const Case cases[] = {
        {6, 7, false, true, CursorShape::Underline},
        {0, 7, false, true, CursorShape::Block},
        {4, 7, false, true, CursorShape::Block},
        {5, 7, false, true, CursorShape::Underline},
        {0x26, 7, false, false, CursorShape::Underline},
        {7, 6, false, false, CursorShape::Block},
        {11, 12, true, true, CursorShape::Underline},
        {0, 13, true, true, CursorShape::Block},
    };
    for (const Case& c : cases) {
        auto t = host::term_cursor(3, 4, c.start, c.end, c.mono);
        EXPECT_EQ(t.visible, c.visible) << int(c.start) << '-' << int(c.end);
        // A hidden cursor's shape is left open; the shapes in those rows of the table are fillers.
        if (c.visible) {
            EXPECT_EQ(t.shape, c.shape) << int(c.start) << '-' << int(c.end);
        }
        EXPECT_EQ(t.col, 3);
        EXPECT_EQ(t.row, 4);
    }
}

// Runs stop at the end of a row even when the next row changed too, so a full screen is 25 runs
// and not one.
TEST(ScreenDiff, FirstUpdateSendsEverythingThenNothing) {
    ShownScreen shown(kCols, kRows);
    auto cells = blank_screen();
    auto runs = shown.update(cells, kCols, kRows);
    ASSERT_EQ(runs.size(), size_t(kRows));
    for (int row = 0; row < kRows; ++row) EXPECT_EQ(runs[size_t(row)], (CellRun{row, 0, kCols}));
    // update itself records the cells as shown, which is why the same screen gives nothing the
    // second time. Whoever calls it has to send the runs it returns, or the terminal falls behind.
    EXPECT_TRUE(shown.update(cells, kCols, kRows).empty());
    // After forget the terminal's contents count as unknown, and unchanged cells are sent again.
    shown.forget();
    EXPECT_EQ(shown.update(cells, kCols, kRows).size(), size_t(kRows));
}

TEST(ScreenDiff, OnlyChangedCells) {
    ShownScreen shown(kCols, kRows);
    auto cells = blank_screen();
    // Takes the full first screen out of the way, so the calls below return changes alone.
    shown.update(cells, kCols, kRows);

    put(cells, 10, 5, "x", 0x07);
    EXPECT_EQ(shown.update(cells, kCols, kRows), (std::vector<CellRun>{{5, 10, 1}}));

    put(cells, 10, 5, "x", 0x1F); // colour only
    put(cells, 79, 24, "y", 0x07);
    EXPECT_EQ(shown.update(cells, kCols, kRows), (std::vector<CellRun>{{5, 10, 1}, {24, 79, 1}}));

    // A short gap is sent along; a longer one is jumped.
    put(cells, 0, 1, "a", 0x07);
    // Columns 1 to 3 between a and b are unchanged, but three cells cost no more than a cursor
    // move, so one run of 5 covers them. Four unchanged cells lie between b and c, and c gets its
    // own run.
    put(cells, 4, 1, "b", 0x07);
    put(cells, 9, 1, "c", 0x07);
    EXPECT_EQ(shown.update(cells, kCols, kRows), (std::vector<CellRun>{{1, 0, 5}, {1, 9, 1}}));

    // Back to what was shown before counts as a change, too.
    put(cells, 10, 5, " ", 0x07);
    EXPECT_EQ(shown.update(cells, kCols, kRows), (std::vector<CellRun>{{5, 10, 1}}));
}

TEST(ScreenDiff, ClippedToTheTerminal) {
    ShownScreen shown(kCols, kRows);
    auto cells = blank_screen();
    auto runs = shown.update(cells, 60, 20);
    ASSERT_EQ(runs.size(), 20u);
    EXPECT_EQ(runs.back(), (CellRun{19, 0, 60}));
    // Cells outside were never shown; once there is room they are sent.
    runs = shown.update(cells, kCols, kRows);
    // Rows 0 to 19 lack their columns 60 to 79, a run of 20 each; rows 20 to 24 were outside
    // altogether and go out whole.
    ASSERT_EQ(runs.size(), 25u);
    EXPECT_EQ(runs[0], (CellRun{0, 60, 20}));
    EXPECT_EQ(runs[24], (CellRun{24, 0, 80}));
}

TEST(ScreenWriter, SendsCellsAndCursorOnce) {
    ShownScreen shown(kCols, kRows);
    ScreenWriter writer(TermCaps{}, kCols);
    auto cells = blank_screen();
    std::string out;
    // A new writer does not know whether the cursor is visible, so it hides it before drawing.
    writer.draw(out, cells, shown.update(cells, kCols, kRows), false);
    EXPECT_EQ(out.substr(0, 6), "\x1b[?25l");
    out.clear();

    put(cells, 3, 2, "Hi", 0x1F);
    // Columns 5 and 6 stay blank between the two texts. The gap is short enough to be sent along,
    // which brings the switch to 37;40 and back in the middle of the run.
    put(cells, 7, 2, "\xc9\xcd", 0x1F);
    put(cells, 0, 3, "!", 0x07);
    writer.draw(out, cells, shown.update(cells, kCols, kRows), false);
    // The blank screen left the terminal on attribute 0x07, so the first colour change names no
    // reset. The run ends after column 8 of row 2, and CR LF is then the shortest way to row 3,
    // column 0.
    EXPECT_EQ(out, "\x1b[3;4H\x1b[97;44mHi\x1b[37;40m  \x1b[97;44m╔═"
                   "\r\n\x1b[37;40m!");

    out.clear();
    // Drawing left the cursor hidden and elsewhere, so shape, place and visibility go out, in that
    // order: it appears once it is right.
    writer.cursor(out, host::term_cursor(5, 2, 6, 7, false), kCols, kRows);
    EXPECT_EQ(out, "\x1b[3 q\x1b[3;6H\x1b[?25h");

    out.clear();
    // No runs and an unchanged cursor add no bytes, not even hiding and showing it.
    writer.draw(out, cells, shown.update(cells, kCols, kRows), false);
    writer.cursor(out, host::term_cursor(5, 2, 6, 7, false), kCols, kRows);
    EXPECT_EQ(out, "");

    writer.cursor(out, host::term_cursor(5, 2, 0x20, 7, false), kCols, kRows);
    EXPECT_EQ(out, "\x1b[?25l");
    out.clear();
    writer.cursor(out, host::term_cursor(0, 0, 0, 7, false), kCols, kRows);
    EXPECT_EQ(out, "\x1b[1 q\x1b[H\x1b[?25h");
    EXPECT_TRUE(writer.shape_changed());
}

TEST(ScreenWriter, CursorOutsideTheTerminalIsHidden) {
    ScreenWriter writer(TermCaps{}, kCols);
    std::string out;
    // Column 70 does not exist in a terminal 60 wide. Neither shape nor place is sent, just the
    // hiding, as the cursor may have been visible before.
    writer.cursor(out, host::term_cursor(70, 3, 6, 7, false), 60, 20);
    EXPECT_EQ(out, "\x1b[?25l");
}

TEST(ScreenWriter, AHiddenCursorIsNotMoved) {
    ScreenWriter writer(TermCaps{}, kCols);
    std::string out;
    writer.cursor(out, host::term_cursor(5, 5, 0x20, 7, false), kCols, kRows);
    EXPECT_EQ(out, "\x1b[?25l");
    out.clear();
    // The place differs from the last call, yet nothing goes out while the cursor stays hidden.
    // The call below then moves it straight to 9,5.
    writer.cursor(out, host::term_cursor(9, 5, 0x20, 7, false), kCols, kRows);
    EXPECT_EQ(out, "");
    writer.cursor(out, host::term_cursor(9, 5, 6, 7, false), kCols, kRows);
    EXPECT_EQ(out, "\x1b[3 q\x1b[6;10H\x1b[?25h");
}

// The shapes as the terminal's description gives them (the Linux console's
// its own), none where it has no Ss.
TEST(ScreenWriter, CursorShapesFromTerminfo) {
    struct Case {
        const char* term;
        std::string block, underline, reset;
    };
    const Case cases[] = {
        {"linux", "\x1b[?6c", "\x1b[?2c", "\x1b[?0c"},
        {"xterm-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q"},
        {"tmux-256color", "\x1b[1 q", "\x1b[3 q", "\x1b[2 q"},
        {"screen", "", "", ""},
        {"vt100", "", "", ""},
    };
    for (const Case& c : cases) {
        host::TermEnv env;
        env.term = c.term;
        env.locale = "C.UTF-8";
        // The same path a real terminal takes: its terminfo entry, then the environment, then the
        // capabilities. The test therefore depends on the system's terminfo database having these
        // entries.
        const TermCaps caps = host::term_caps(host::terminfo_caps(c.term), env);
        ScreenWriter writer(caps, kCols);
        std::string out;
        writer.cursor(out, host::term_cursor(0, 0, 0, 7, false), kCols, kRows);
        EXPECT_EQ(out, c.block + "\x1b[H\x1b[?25h") << c.term;
        out.clear();
        writer.cursor(out, host::term_cursor(0, 0, 6, 7, false), kCols, kRows);
        // Place and visibility are unchanged since the call before, so the shape goes out alone,
        // or nothing where the terminal has none.
        EXPECT_EQ(out, c.underline) << c.term;
        out.clear();
        // A null shape asks for the terminal's own cursor back.
        host::append_cursor_shape(out, caps, nullptr);
        EXPECT_EQ(out, c.reset) << c.term;
    }
}

} // namespace
