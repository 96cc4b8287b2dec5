/*
 * Exercises the console layer on a simulated machine: attributes, text, frames, line output, keys
 * and the millisecond clock. Screen tests call a con_ or line_ function and compare the cells or
 * the cursor afterwards, with monochrome runs showing how colours are mapped. Key tests script the
 * keyboard and read it back through key_read, key_peek and key_poll, which share a one-key buffer.
 * The clock depends on task_register having been called and reads 0 again after task_unregister.
 */
#include "pc/keyboard.h"
#include "player/core/con.h"
#include "player/services/task.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

// A Rig that takes the adapter and the scripted keys directly; without arguments it is a colour
// machine with no keys.
struct Con : Rig {
    explicit Con(bool mono = false, std::vector<host::ScriptKey> keys = {})
        : Rig(config(mono), std::move(keys)) {}
};

TEST(Console, AttributesOnColourStayAndOnMonochromeBecomeWhite) {
    struct Case {
        uint8_t in, mono;
    };
    // On monochrome a foreground or background colour other than 0 becomes 7, while the bright bit
    // and the blink bit stay. 0x94 is blink, background 1 and foreground 4, so it turns into 0xF7;
    // 0x08 has both colours 0 and is kept.
    for (Case c : {Case{0x1E, 0x7F},
                   {0x4F, 0x7F},
                   {0x08, 0x08},
                   {0x80, 0x80},
                   {0x07, 0x07},
                   {0x70, 0x70},
                   {0x00, 0x00},
                   {0x94, 0xF7}}) {
        Con colour;
        EXPECT_EQ(con_attr(colour.m, c.in), c.in);
        Con mono(true);
        EXPECT_EQ(con_attr(mono.m, c.in), c.mono) << std::hex << int(c.in);
    }
}

TEST(Console, CursorShapes) {
    struct Case {
        bool mono;
        uint8_t shape, start, end;
    };
    // The high digit is the start line and the low digit the end line, counted for a cell of eight
    // lines. Monochrome stretches them to its taller cell: 2 becomes 4, 6 becomes 12, and 7
    // becomes 13, the last line. 0xFF hides the cursor.
    for (Case c : {Case{false, 0x67, 6, 7},
                   {true, 0x67, 12, 13},
                   {false, 0x07, 0, 7},
                   {true, 0x07, 0, 13},
                   {true, 0x02, 0, 4},
                   {false, 0xFF, 0x20, 0}}) {
        Con r(c.mono);
        con_cursor_shape(r.m, c.shape);
        EXPECT_EQ(r.cursor().start, c.start) << std::hex << int(c.shape) << " mono " << c.mono;
        EXPECT_EQ(r.cursor().end, c.end) << std::hex << int(c.shape) << " mono " << c.mono;
    }
    // A hidden cursor must come back with the next ordinary shape, so both calls run on the same
    // machine.
    Con r;
    con_cursor_shape(r.m, 0xFF);
    con_cursor_shape(r.m, 0x07);
    EXPECT_EQ(r.cursor().start, 0);
    EXPECT_EQ(r.cursor().end, 7);
}

TEST(Console, EscapedTextSetsAttributesAndTakesNoCells) {
    // Byte 1 and two hex digits set the attribute for the text that follows. The literal is split
    // because a C++ \x escape takes in every hex digit after it, and "1EAB" would be swallowed.
    const std::string s = "\x01"
                          "1EAB\x01"
                          "07C";
    Con r;
    r.pattern();
    uint16_t after = r.cell(13, 4);
    con_write_escaped(r.m, 10, 4, s);
    EXPECT_EQ(r.cell(10, 4), 0x1E41);
    EXPECT_EQ(r.cell(11, 4), 0x1E42);
    EXPECT_EQ(r.cell(12, 4), 0x0743);
    EXPECT_EQ(r.cell(13, 4), after);
    // Nine bytes less two escapes of three bytes leave the 3 visible ones.
    EXPECT_EQ(con_visible_length(s), 3);

    Con mono(true);
    con_write_escaped(mono.m, 0, 0,
                      "\x01"
                      "1ex");
    EXPECT_EQ(mono.cell(0, 0), 0x7F78) << "lower-case digits, mapped for monochrome";
}

TEST(Console, VisibleLengthAndAnEscapeCutShort) {
    struct Case {
        std::string text;
        int length;
    };
    // In the last case one whole escape takes three of the five bytes, which leaves 2.
    for (const Case& c : {Case{"", 0},
                          {"abc", 3},
                          {"\x01"
                           "0C",
                           0},
                          // An escape cut short counts as cells, though it is not written.
                          {"ab\x01"
                           "0",
                           4},
                          {"ab\x01", 3},
                          {"\x01"
                           "\x01"
                           "0Cx",
                           2}}) {
        EXPECT_EQ(con_visible_length(c.text), c.length) << c.text;
    }

    Con r;
    r.pattern();
    uint16_t after = r.cell(2, 0);
    // Text before the first whole escape is written in attribute 0x07. The broken escape leaves
    // cell 2 as it was, although con_visible_length would count two cells for it.
    con_write_escaped(r.m, 0, 0,
                      "ab\x01"
                      "4");
    EXPECT_EQ(r.cell(0, 0), 0x0761);
    EXPECT_EQ(r.cell(1, 0), 0x0762);
    EXPECT_EQ(r.cell(2, 0), after);
}

TEST(Console, CharactersOnlyKeepAttributesAndCountedStringsWork) {
    Con r;
    r.pattern();
    uint8_t attr = r.attr(5, 5);
    con_write_chars(r.m, 5, 5, CountedString(31, "xyz"));
    EXPECT_EQ(r.cell(5, 5), uint16_t(attr << 8 | 'x'));
    // A capacity of 2 cuts "xyz" to "xy", so column 6 gets 'y' (0x79) and column 7 gets nothing.
    con_write_attr(r.m, 5, 6, 0x1E, CountedString(2, "xyz"));
    EXPECT_EQ(r.cell(6, 6), 0x1E79);
    EXPECT_NE(r.ch(7, 6), 'z') << "the capacity cut the string";
}

TEST(Console, PutcAdvancesWithoutScrolling) {
    struct Case {
        int x, y, next_x, next_y;
    };
    // From the last column the cursor goes to column 0 of the next row, but on row 24 it stays on
    // that row, so 79,24 leads to 0,24.
    for (Case c : {Case{79, 24, 0, 24}, {79, 3, 0, 4}, {10, 3, 11, 3}}) {
        Con r;
        r.pattern();
        uint16_t top = r.cell(0, 0);
        // con_putc takes no attribute and must leave the one already in the cell.
        uint8_t attr = r.attr(c.x, c.y);
        con_goto(r.m, c.x, c.y);
        con_putc(r.m, 'Q');
        EXPECT_EQ(r.cell(c.x, c.y), uint16_t(attr << 8 | 'Q'));
        EXPECT_EQ(r.cursor().col, c.next_x);
        EXPECT_EQ(r.cursor().row, c.next_y);
        EXPECT_EQ(r.cell(0, 0), top) << "no scrolling";
    }
}

TEST(Console, GotoClampsAndClearLeavesTheCursor) {
    Con r;
    r.pattern();
    con_goto(r.m, 85, 30);
    EXPECT_EQ(r.cursor().col, 79);
    EXPECT_EQ(r.cursor().row, 24);
    con_clear(r.m);
    EXPECT_EQ(r.cell(0, 0), 0x0720);
    EXPECT_EQ(r.cell(79, 24), 0x0720);
    // Clearing must not move the cursor, which still stands where con_goto put it; line_clear_home
    // is the call that also sends it home.
    EXPECT_EQ(r.cursor().col, 79);
    line_clear_home(r.m);
    EXPECT_EQ(r.cursor().col, 0);
    EXPECT_EQ(r.cursor().row, 0);
}

TEST(Console, FillRectangles) {
    Con r;
    r.pattern();
    uint16_t left = r.cell(9, 3), right = r.cell(11, 3);
    // Both corners belong to the rectangle, so equal left and right edges give a strip one column
    // wide.
    con_fill_rect(r.m, 10, 2, 10, 4, 0x1E);
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(r.cell(10, y), 0x1E20);
    EXPECT_EQ(r.cell(9, 3), left);
    EXPECT_EQ(r.cell(11, 3), right);

    uint16_t cell = r.cell(20, 2);
    // A right edge left of the left edge makes an empty rectangle, and a count of 0 an empty run;
    // both must draw nothing.
    con_fill_rect(r.m, 20, 2, 19, 4, 0x1E);
    EXPECT_EQ(r.cell(20, 2), cell);
    con_fill_cells(r.m, 20, 2, 0, 'x', 0x1E);
    EXPECT_EQ(r.cell(20, 2), cell);

    Con mono(true);
    con_fill_rect(mono.m, 0, 0, 1, 0, 0x1E);
    EXPECT_EQ(mono.cell(1, 0), 0x7F20);
}

TEST(Console, FramesOfTheThreeStyles) {
    struct Case {
        int style;
        uint8_t tl, tr, br, bl, v, h;
    };
    // Code page 437 box characters: single lines, double lines, then double horizontal with single
    // vertical lines. The corners run clockwise from the top left.
    for (Case c : {Case{0, 0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xC4},
                   {1, 0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xCD},
                   {2, 0xD5, 0xB8, 0xBE, 0xD4, 0xB3, 0xCD}}) {
        Con r;
        r.pattern();
        // The frame draws its border alone, so a cell just inside must keep its pattern.
        uint16_t inside = r.cell(11, 6);
        con_frame(r.m, 10, 5, 29, 10, c.style, 0x40);
        EXPECT_EQ(r.cell(10, 5), 0x4000 | c.tl);
        EXPECT_EQ(r.cell(29, 5), 0x4000 | c.tr);
        EXPECT_EQ(r.cell(29, 10), 0x4000 | c.br);
        EXPECT_EQ(r.cell(10, 10), 0x4000 | c.bl);
        for (int x = 11; x < 29; ++x) {
            EXPECT_EQ(r.cell(x, 5), 0x4000 | c.h);
            EXPECT_EQ(r.cell(x, 10), 0x4000 | c.h);
        }
        for (int y = 6; y < 10; ++y) {
            EXPECT_EQ(r.cell(10, y), 0x4000 | c.v);
            EXPECT_EQ(r.cell(29, y), 0x4000 | c.v);
        }
        EXPECT_EQ(r.cell(11, 6), inside);
        EXPECT_NE(r.ch(30, 5), c.h);
    }
}

TEST(Console, LineOutputGoesThroughTheTeletype) {
    Con r;
    // Starting on the last row makes the line end of line_write_ln scroll the page, which moves
    // "one two" up to row 23.
    con_goto(r.m, 0, 24);
    line_write(r.m, "one");
    line_write_ln(r.m, " two");
    line_write(r.m, "three");
    EXPECT_EQ(r.row(23), "one two");
    EXPECT_EQ(r.row(24), "three");
}

TEST(Console, KeyCodes) {
    // A key word holds the scan code in its high byte and the character in its low byte. 0x3081
    // therefore reads as 0x81, while the zero word gives 256, just past the character range.
    Con r(false, typed({pc::keys::kF10, pc::keys::kEsc, pc::keys::kEnter, 0x0000, 0x3081,
                        pc::keys::for_char('+')}));
    EXPECT_EQ(key_read(r.m), KEY_F10);
    EXPECT_EQ(key_read(r.m), KEY_ESC);
    EXPECT_EQ(key_read(r.m), KEY_ENTER);
    EXPECT_EQ(key_read(r.m), 256) << "Ctrl-Break's zero word";
    EXPECT_EQ(key_read(r.m), 0x81);
    // The scripted key may not have arrived yet, and key_poll returns 0 without one, so wait on
    // the peek first.
    while (!key_peek(r.m)) {
    }
    EXPECT_EQ(key_poll(r.m), '+');
    // 324 lies above the 8-bit character range and yields 0; 43 is '+' and passes through.
    EXPECT_EQ(key_char(324), 0);
    EXPECT_EQ(key_char(43), 43);
}

TEST(Console, PeekKeepsTheKeyAndPollWithoutKeysIsZero) {
    // The key is due after 1000 ms, so the first poll finds none and must return at once rather
    // than wait for it.
    Con r(false, {{host::ScriptKey::Kind::Word, pc::keys::kEsc, 1000}});
    EXPECT_EQ(key_poll(r.m), 0);
    EXPECT_LT(r.m.now_us(), 1000000u) << "a poll waits no longer than a tick";
    while (!key_peek(r.m)) {
    }
    EXPECT_TRUE(r.m.keyboard.empty()) << "taken from the BIOS into the one-key buffer";
    // The key now sits in the one-key buffer. Peeking again must still find it, and the poll then
    // takes it, after which the peek is false.
    EXPECT_TRUE(key_peek(r.m));
    EXPECT_EQ(key_poll(r.m), KEY_ESC);
    EXPECT_FALSE(key_peek(r.m));
}

TEST(Console, ClockIsZeroWithoutRegistrationAndCountsTicksWith) {
    Con r;
    EXPECT_EQ(clock_ms(r.m), 0u);
    ASSERT_EQ(task_register(r.m), 0);
    EXPECT_EQ(clock_ms(r.m), 0u);
    uint64_t t0 = r.m.ticks();
    task_sleep(r.m, 500);
    // The clock counts whole ticks of 55 ms from registration, so ten ticks read as 550.
    EXPECT_EQ(clock_ms(r.m), uint32_t(55 * (r.m.ticks() - t0)));
    EXPECT_TRUE(r.m.interrupts_enabled());
    // Checked with interrupts on and then off, because a read that always ended by enabling them
    // would pass the first check.
    r.m.cli();
    clock_ms(r.m);
    EXPECT_FALSE(r.m.interrupts_enabled()) << "the read leaves interrupts as it found them";
    r.m.sti();
    task_unregister(r.m);
    EXPECT_EQ(clock_ms(r.m), 0u);
}

} // namespace
