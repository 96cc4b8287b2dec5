/*
 * Checks how terminfo facts and environment values turn into terminal capabilities, and how those
 * shape the bytes sent out. The capability tests build facts and environment by hand and pass them
 * to host::term_caps; two of them go on to compare exact escape sequences from append_sgr and
 * ScreenWriter. The terminfo test reads the system's own database instead, so it depends on the
 * entries installed there. The palette and glyph tests check lookups that need no terminal.
 */
#include "host/terminal/screen_writer.h"
#include "host/terminal/term_caps.h"
#include "host/terminal/term_glyphs.h"
#include "host/text_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::ColourDepth;
using host::TermCaps;
using host::TermEnv;
using host::TermInfoFacts;

// A capable terminal as the starting point, so that a test changes just the fact it is about. The
// alternate character set strings keep their defaults and must be filled in where a test needs
// them.
TermInfoFacts described(int colors, bool rgb = false) {
    TermInfoFacts f;
    f.found = true;
    f.moves_cursor = true;
    f.colors = colors;
    f.direct_colour = rgb;
    f.bold = f.blink = f.reverse = f.underline = true;
    return f;
}

TermEnv env(std::string term, std::optional<std::string> colorterm = {},
            std::string locale = "de_DE.UTF-8") {
    return {std::move(term), std::move(colorterm), std::move(locale)};
}

TEST(TermCaps, ColourDepthFromTerminfoAndColorterm) {
    struct Case {
        TermInfoFacts info;
        TermEnv env;
        ColourDepth depth;
    };
    // The COLORTERM values "truecolor" and "24bit" outrank the colour count, even for an entry
    // with 8 colours; another value such as "yes" changes nothing. Without them the count must
    // reach a step in full: 88 is short of 256 and so falls back to 16 colours.
    const Case cases[] = {
        {described(256), env("xterm-256color"), ColourDepth::Cube256},
        {described(256), env("xterm-256color", "truecolor"), ColourDepth::Direct},
        {described(256), env("xterm-256color", "24bit"), ColourDepth::Direct},
        {described(256), env("xterm-256color", "yes"), ColourDepth::Cube256},
        {described(0x1000000, true), env("xterm-direct"), ColourDepth::Direct},
        {described(88), env("rxvt-88color"), ColourDepth::Ansi16},
        {described(16), env("rxvt"), ColourDepth::Ansi16},
        {described(8), env("linux"), ColourDepth::Ansi8},
        {described(8), env("screen", "truecolor"), ColourDepth::Direct},
        {described(0), env("vt100"), ColourDepth::None},
    };
    for (const Case& c : cases) {
        const TermCaps caps = host::term_caps(c.info, c.env);
        EXPECT_EQ(caps.colours, c.depth) << c.env.term << ' ' << c.env.colorterm.value_or("-");
        EXPECT_TRUE(caps.addressable) << c.env.term;
    }
    // The facts are the same in both calls, so the console must be recognised by the terminal's
    // name.
    EXPECT_TRUE(host::term_caps(described(8), env("linux")).linux_console);
    EXPECT_FALSE(host::term_caps(described(8), env("xterm")).linux_console);
}

TEST(TermCaps, ATerminalThatCannotPlaceItsCursorIsNoScreen) {
    // An entry that exists but cannot move the cursor is as useless for a screen as a missing one.
    TermInfoFacts dumb;
    dumb.found = true;
    EXPECT_FALSE(host::term_caps(dumb, env("dumb")).addressable);
    EXPECT_FALSE(host::term_caps(TermInfoFacts{}, env("no-such-terminal")).addressable);
    EXPECT_FALSE(host::term_caps(TermInfoFacts{}, env("")).addressable);
}

TEST(TermCaps, AttributesOnlyAsTheTerminalHasThem) {
    TermInfoFacts f = described(8);
    f.blink = false;
    const TermCaps caps = host::term_caps(f, env("linux"));
    EXPECT_FALSE(caps.blink);
    EXPECT_TRUE(caps.bold);
    std::string out;
    // 0x8F is blink (bit 7), background 0 and foreground 15. With 8 colours the bright foreground
    // becomes bold plus 37, and the blink code 5 is left out because the terminal lacks it.
    host::append_sgr(out, 0x8F, caps, false);
    EXPECT_EQ(out, "\x1b[0;1;37;40m");
}

TEST(TermCaps, LocaleAndAlternateCharacterSet) {
    TermInfoFacts f = described(8);
    // acsc is a list of pairs, the VT100 character first and the terminal's own second, so this
    // one offers q, x, l, k, m and j but not n.
    f.acsc = "qqxxllkkmmjj";
    f.smacs = "\x1b(0";
    f.rmacs = "\x1b(B";
    for (const char* locale : {"de_DE.UTF-8", "C.utf8", "en_US.UTF8"})
        EXPECT_TRUE(host::term_caps(f, env("xterm", {}, locale)).utf8) << locale;
    for (const char* locale : {"", "C", "POSIX", "de_DE.ISO-8859-1"}) {
        const TermCaps caps = host::term_caps(f, env("xterm", {}, locale));
        EXPECT_FALSE(caps.utf8) << locale;
        EXPECT_TRUE(caps.has_acs('q')) << locale;
        EXPECT_FALSE(caps.has_acs('n')) << locale;
    }
}

// The cube and the grey ramp only, and each of the VGA's colours near its
// palette colour.
TEST(TermCaps, NearestPaletteColours) {
    // Cube entries are 16 + 36r + 6g + b with levels 0 to 5, so 19 is blue at level 3 and 124 is
    // red at level 3. The greys 248 and 240 come from the ramp that starts at 232.
    const uint8_t want[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host::nearest_palette_colour(host::kTextColours[size_t(i)]), want[i]) << i;
    for (uint32_t rgb : {0x000000u, 0x808080u, 0xFFFFFFu, 0x123456u, 0xFEDCBAu})
        EXPECT_GE(host::nearest_palette_colour(rgb), 16) << std::hex << rgb;
}

// The system's terminfo database, for terminals every one has.
TEST(TermCaps, TerminfoFacts) {
    const TermInfoFacts xterm = host::terminfo_facts("xterm-256color");
    EXPECT_TRUE(xterm.found && xterm.moves_cursor);
    EXPECT_EQ(xterm.colors, 256);
    EXPECT_FALSE(xterm.smacs.empty());
    EXPECT_NE(xterm.acsc.find('q'), std::string::npos);
    const TermInfoFacts vt100 = host::terminfo_facts("vt100");
    EXPECT_TRUE(vt100.found && vt100.moves_cursor);
    // Holds for an entry without a colour count, whether that is reported as zero or as a negative
    // number.
    EXPECT_LT(vt100.colors, 8);
    const TermInfoFacts dumb = host::terminfo_facts("dumb");
    EXPECT_TRUE(dumb.found);
    EXPECT_FALSE(dumb.moves_cursor);
    EXPECT_FALSE(host::terminfo_facts("no-such-terminal-here").found);
    EXPECT_FALSE(host::terminfo_facts("").found);
}

TEST(TermGlyphs, AsciiStandInsAndLineDrawing) {
    struct Case {
        uint8_t ch;
        char acs, ascii;
    };
    // An acs of 0 means there is no line-drawing character and the ASCII one is used. Double lines
    // share the letters of single ones: 0xCD and 0xC4 both give 'q', or '-' without the alternate
    // set.
    const Case cases[] = {
        {'A', 0, 'A'},     {0x00, 0, ' '},   {0x84, 0, 'a'},   {0x8E, 0, 'A'},   {0x94, 0, 'o'},
        {0x99, 0, 'O'},    {0x81, 0, 'u'},   {0x9A, 0, 'U'},   {0xE1, 0, 's'},   {0xC4, 'q', '-'},
        {0xCD, 'q', '-'},  {0xB3, 'x', '|'}, {0xBA, 'x', '|'}, {0xDA, 'l', '+'}, {0xC9, 'l', '+'},
        {0xBF, 'k', '+'},  {0xD9, 'j', '+'}, {0xC0, 'm', '+'}, {0xC5, 'n', '+'}, {0xC3, 't', '+'},
        {0xB4, 'u', '+'},  {0xC1, 'v', '+'}, {0xC2, 'w', '+'}, {0xB1, 'a', '#'}, {0xDB, '0', '#'},
        {0xF8, 'f', '\''}, {0x1A, '+', '>'}, {0x1B, ',', '<'}, {0x18, '-', '^'}, {0x19, '.', 'v'},
        {0xFF, 0, ' '},    {0x7F, 0, '^'},
    };
    for (const Case& c : cases) {
        const host::AsciiGlyph g = host::ascii_glyph(c.ch);
        EXPECT_EQ(g.acs, c.acs) << std::hex << int(c.ch);
        EXPECT_EQ(g.ascii, c.ascii) << std::hex << int(c.ch);
    }
    // A control byte here would move the cursor or start a sequence, and the rest of the row would
    // land in the wrong cells.
    for (int ch = 0; ch < 256; ++ch) {
        const char a = host::ascii_glyph(uint8_t(ch)).ascii;
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << ch;
    }
}

// Without UTF-8 a frame goes out in ASCII, its lines through the alternate
// set where the terminal has the character, switched in and out only as
// needed.
TEST(TermGlyphs, WriterSwitchesTheAlternateSet) {
    TermInfoFacts f = described(8);
    f.acsc = "qqxxllkk";
    f.smacs = "\x1b(0";
    f.rmacs = "\x1b(B";
    const TermCaps caps = host::term_caps(f, env("xterm", {}, "C"));
    host::ScreenWriter writer(caps, 80);
    std::vector<uint8_t> cells(80 * 25 * 2);
    // The first three cells share one switch into the alternate set. 0x8E becomes a plain A, and
    // 0xC5 would need 'n', which acsc lacks, so it becomes '+' without a switch. The last 'x' must
    // follow a switch back, or it would show as a vertical line.
    const uint8_t row[] = {0xDA, 0xC4, 0xBF, 0x8E, 0xC5, 0xC4, 'x'};
    for (size_t i = 0; i < sizeof row; ++i) {
        cells[i * 2] = row[i];
        cells[i * 2 + 1] = 0x07;
    }
    const host::CellRun run{0, 0, int(sizeof row)};
    std::string out;
    writer.draw(out, cells, {&run, 1}, false);
    EXPECT_EQ(out, "\x1b[?25l\x1b[H\x1b[0;37;40m\x1b(0lqk\x1b(BA+\x1b(0q\x1b(Bx");
}

} // namespace
