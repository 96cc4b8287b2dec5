/*
 * Checks how a terminal's description and the user's environment become the capabilities that
 * decide what is sent to it. A CapTable, built by hand or read from terminfo, and a TermEnv go
 * into term_caps, together with the colours the terminal has proved, if known. The resulting
 * TermCaps are checked directly or passed on to the functions and the writer that produce output,
 * whose bytes show their effect. The glyph tests at the end cover terminals without UTF-8, where
 * the PC's characters become ASCII or line drawing.
 */
#include "host/terminal/screen_writer.h"
#include "host/terminal/term_caps.h"
#include "host/terminal/term_glyphs.h"
#include "host/text_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::Cap;
using host::CapTable;
using host::ColourDepth;
using host::TermCaps;
using host::TermEnv;

// A terminal with ANSI cursor addressing, where %i makes the coordinates count from 1. The x
// stands for any string: these tests need the attributes to be present, and the SGR codes expected
// below do not contain it. A count of 0 is still set, unlike in a real vt100 entry, which has
// none.
CapTable described(int colors, bool rgb = false) {
    CapTable t;
    t.set(Cap::MoveCursor, "\x1b[%i%p1%d;%p2%dH");
    t.set(Cap::Colours, colors);
    if (rgb) t.set(Cap::Rgb);
    for (Cap c : {Cap::Bold, Cap::Blink, Cap::Reverse, Cap::Underline}) t.set(c, "x");
    return t;
}

// Without colorterm the variable counts as unset. The default locale is UTF-8, so a test about
// ASCII output has to name another. The depth setting and tmux keep their defaults.
TermEnv env(std::string term, std::optional<std::string> colorterm = {},
            std::string locale = "de_DE.UTF-8") {
    TermEnv e;
    e.term = std::move(term);
    e.colorterm = std::move(colorterm);
    e.locale = std::move(locale);
    return e;
}

TEST(TermCaps, ColourDepthFromTerminfoAndColorterm) {
    struct Case {
        CapTable info;
        TermEnv env;
        ColourDepth depth;
    };
    // Counts between the known steps fall to the next lower one: 88 colours are used as 16. Of the
    // COLORTERM values, truecolor and 24bit raise the depth, even over an entry with 8 colours,
    // while yes changes nothing.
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
    // The table is the same in both lines: the name decides, not the capabilities.
    EXPECT_TRUE(host::term_caps(described(8), env("linux")).linux_console);
    EXPECT_FALSE(host::term_caps(described(8), env("xterm")).linux_console);
}

// What the terminal (or tmux) proved raises the depth terminfo gives; the
// user's FARBTIEFE and COLORTERM stand above both, the Linux console and
// the VT100s stay as described.
TEST(TermCaps, ColourDepthFromWhatTheTerminalProved) {
    using D = ColourDepth;
    const host::ColourProof none{}, direct{.direct = true}, c256{.colours = 256},
        c16{.colours = 16};
    // The environment is taken by value, so each case gets its own changed copy. Here depth is the
    // user's own setting, apart from COLORTERM.
    auto with = [](TermEnv e, std::optional<std::string> depth, bool tmux = false) {
        e.depth = std::move(depth);
        e.tmux = tmux;
        return e;
    };
    // The last field tells whether asking the terminal for a proof is worth it. It depends on the
    // description and environment alone, as the question comes before any answer.
    struct Case {
        CapTable info;
        TermEnv env;
        host::ColourProof proof;
        ColourDepth depth;
        bool wanted;
    };
    // A proof raises the depth and does not lower it: 16 described colours stay 16 when 8 are
    // proved. The user's setting works both ways, so 256 holds a proved Direct down to Cube256,
    // and 1 turns colours off. A proof can count even where none is wanted, as for xterm-256color
    // outside tmux.
    const Case cases[] = {
        {described(8), env("xterm"), none, D::Ansi8, true},
        {described(8), env("xterm"), direct, D::Direct, true},
        {described(8), env("xterm"), c256, D::Cube256, true},
        {described(8), env("xterm"), c16, D::Ansi16, true},
        {described(16), env("rxvt"), host::ColourProof{.colours = 8}, D::Ansi16, true},
        {described(256), env("xterm-256color"), direct, D::Direct, false},
        {described(256), env("xterm-256color"), none, D::Cube256, false},
        // tmux passing RGB on.
        {described(256), with(env("tmux-256color"), {}, true), direct, D::Direct, true},
        {described(256), with(env("tmux-256color"), {}, true), none, D::Cube256, true},
        {described(8), env("linux"), direct, D::Ansi8, false},
        {described(0), env("vt100"), c256, D::None, false},
        {described(0), env("vt220"), direct, D::None, false},
        {described(8), env("xterm", "truecolor"), none, D::Direct, false},
        {described(8), with(env("xterm"), "256"), direct, D::Cube256, false},
        {described(256, true), with(env("xterm-direct"), "16"), none, D::Ansi16, false},
        {described(8), with(env("linux"), "24bit"), none, D::Direct, false},
        {described(256), with(env("xterm-256color"), "truecolor"), none, D::Direct, false},
        {described(256), with(env("xterm-256color"), "1"), none, D::None, false},
        // A word it does not know is no setting.
        {described(8), with(env("xterm"), "viele"), direct, D::Direct, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::colour_depth(c.info, c.env, c.proof), c.depth)
            << c.env.term << ' ' << c.env.depth.value_or("-") << ' ' << c.proof.direct;
        EXPECT_EQ(host::colour_proof_wanted(c.info, c.env), c.wanted)
            << c.env.term << ' ' << c.env.depth.value_or("-");
        // term_caps has to reach the same depth as colour_depth, or the drawing would differ from
        // the decision checked above.
        EXPECT_EQ(host::term_caps(c.info, c.env, c.proof).colours, c.depth) << c.env.term;
    }
}

TEST(TermCaps, ATerminalThatCannotPlaceItsCursorIsNoScreen) {
    EXPECT_FALSE(host::term_caps(CapTable{}, env("dumb")).addressable);
    // This one has a cursor address, yet what is on paper cannot be overwritten, so Hardcopy
    // outweighs it.
    CapTable hardcopy = described(0);
    hardcopy.set(Cap::Hardcopy);
    EXPECT_FALSE(host::term_caps(hardcopy, env("teletype")).addressable);
    // No entry found is handled like an entry without cursor addressing, not as an error.
    EXPECT_FALSE(host::term_caps(std::nullopt, env("no-such-terminal")).addressable);
    EXPECT_FALSE(host::term_caps(std::nullopt, env("")).addressable);
}

// A cup of another form than ANSI's places the cursor by itself, with none
// of ANSI's shorter moves; delays are left out.
TEST(TermCaps, CursorPositioningAsTerminfoSaysIt) {
    CapTable adm = described(0);
    // Each coordinate is sent as one character, its value plus that of a space, row first. Row 3
    // gives 32 + 3 = 35, a #, and column 6 gives 38, an &. The $<2> is a delay and must not reach
    // the output.
    adm.set(Cap::MoveCursor, "\x1b=%p1%' '%+%c%p2%' '%+%c$<2>");
    const host::TermCaps caps = host::term_caps(adm, env("adm3a"));
    EXPECT_FALSE(caps.ansi_cup);
    std::string out;
    // One step to the right would be \x1b[C on an ANSI terminal; here the full address is the one
    // way there.
    host::append_move(out, 5, 3, 6, 3, caps);
    host::append_move_to(out, 0, 0, caps);
    EXPECT_EQ(out, "\x1b=#&\x1b=  ");

    CapTable vt100 = described(0);
    // The delay at the end must not hide that this is the ANSI form, or the terminal would lose
    // the short moves.
    vt100.set(Cap::MoveCursor, "\x1b[%i%p1%d;%p2%dH$<5>");
    const host::TermCaps ansi = host::term_caps(vt100, env("vt100"));
    EXPECT_TRUE(ansi.ansi_cup);
    out.clear();
    host::append_move(out, 5, 3, 6, 3, ansi);
    host::append_move(out, -1, -1, 0, 0, ansi);
    // append_move_to spells out both coordinates, giving 25;1, where append_move leaves out a
    // column of 1.
    host::append_move_to(out, 0, 24, ansi);
    EXPECT_EQ(out, "\x1b[C\x1b[H\x1b[25;1H");
}

TEST(TermCaps, AttributesOnlyAsTheTerminalHasThem) {
    CapTable f = described(8);
    f.drop(Cap::Blink);
    const TermCaps caps = host::term_caps(f, env("linux"));
    EXPECT_FALSE(caps.has(Cap::Blink));
    EXPECT_TRUE(caps.has(Cap::Bold));
    std::string out;
    // 0x8F is blinking bright white on black. With eight colours the brightness becomes bold, and
    // the blinking is dropped without touching the background.
    host::append_sgr(out, 0x8F, caps, false);
    EXPECT_EQ(out, "\x1b[0;1;37;40m");
}

TEST(TermCaps, LocaleAndAlternateCharacterSet) {
    CapTable f = described(8);
    // The characters come in pairs: the VT100's name for a line drawing character, then the byte
    // to send for it. Listed are q, x, l, k, m and j, but not n, the crossing.
    f.set(Cap::AcsChars, "qqxxllkkmmjj");
    f.set(Cap::AcsOn, "\x1b(0");
    f.set(Cap::AcsOff, "\x1b(B");
    for (const char* locale : {"de_DE.UTF-8", "C.utf8", "en_US.UTF8"}) {
        const TermCaps caps = host::term_caps(f, env("xterm", {}, locale));
        EXPECT_TRUE(caps.utf8) << locale;
        // In UTF-8 the line characters are sent as themselves, so the alternate set is taken out
        // of the capabilities even though the terminal has it.
        EXPECT_FALSE(caps.has(Cap::AcsOff)) << locale;
    }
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
    // The first 16 palette entries are left out because users can redefine them. Light grey, 170
    // in each channel, lies 2 from grey 248 with its 168 and 5 from the cube's 175, so the ramp
    // wins. Brown, 170;85;0, becomes 130, which is 175;95;0.
    const uint8_t want[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(host::nearest_palette_colour(host::kTextColours[size_t(i)]), want[i]) << i;
    for (uint32_t rgb : {0x000000u, 0x808080u, 0xFFFFFFu, 0x123456u, 0xFEDCBAu})
        EXPECT_GE(host::nearest_palette_colour(rgb), 16) << std::hex << rgb;
}

// The system's terminfo database, for terminals every one has.
TEST(TermCaps, TerminfoCaps) {
    // Read from the installed database, so the strings are what real entries contain, not what
    // described makes up.
    const auto xterm = host::terminfo_caps("xterm-256color");
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->string(Cap::MoveCursor), "\x1b[%i%p1%d;%p2%dH");
    EXPECT_EQ(xterm->number(Cap::Colours), 256);
    EXPECT_TRUE(xterm->has(Cap::Bold) && xterm->has(Cap::AcsOn) && !xterm->has(Cap::Hardcopy));
    EXPECT_NE(xterm->string(Cap::AcsChars).find('q'), std::string::npos);
    const auto vt100 = host::terminfo_caps("vt100");
    ASSERT_TRUE(vt100);
    EXPECT_TRUE(vt100->has(Cap::MoveCursor));
    // A missing number is told apart from 0: the entry has no colour count.
    EXPECT_FALSE(vt100->has(Cap::Colours));
    // The real entry is still recognised as ANSI.
    EXPECT_TRUE(host::term_caps(vt100, env("vt100")).ansi_cup);
    const auto dumb = host::terminfo_caps("dumb");
    ASSERT_TRUE(dumb);
    EXPECT_FALSE(dumb->has(Cap::MoveCursor));
    // An unknown or empty name gives an empty result, which term_caps accepts.
    EXPECT_FALSE(host::terminfo_caps("no-such-terminal-here"));
    EXPECT_FALSE(host::terminfo_caps(""));
}

TEST(TermGlyphs, AsciiStandInsAndLineDrawing) {
    struct Case {
        uint8_t ch;
        char acs, ascii;
    };
    // An acs of 0 means there is no line drawing character, and ascii is used. Single and double
    // lines share one, as the VT100 set has no double ones: 0xC4 and 0xCD are both q, or - in
    // plain ASCII. Accented letters lose their accents.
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
    // All 256 codes must give a printable character from 0x20 to 0x7E, since a control byte in
    // screen memory would otherwise act on the terminal.
    for (int ch = 0; ch < 256; ++ch) {
        const char a = host::ascii_glyph(uint8_t(ch)).ascii;
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << ch;
    }
}

// Without UTF-8 a frame goes out in ASCII, its lines through the alternate
// set where the terminal has the character, switched in and out only as
// needed.
TEST(TermGlyphs, WriterSwitchesTheAlternateSet) {
    CapTable f = described(8);
    // No n here, so the crossing 0xC5 has to fall back to +.
    f.set(Cap::AcsChars, "qqxxllkk");
    f.set(Cap::AcsOn, "\x1b(0");
    f.set(Cap::AcsOff, "\x1b(B");
    const TermCaps caps = host::term_caps(f, env("xterm", {}, "C"));
    host::ScreenWriter writer(caps, 80);
    std::vector<uint8_t> cells(80 * 25 * 2);
    const uint8_t row[] = {0xDA, 0xC4, 0xBF, 0x8E, 0xC5, 0xC4, 'x'};
    for (size_t i = 0; i < sizeof row; ++i) {
        cells[i * 2] = row[i];
        cells[i * 2 + 1] = 0x07;
    }
    // The run is made by hand, without a ShownScreen: the first seven cells are drawn and the
    // zeroed rest is left alone.
    const host::CellRun run{0, 0, int(sizeof row)};
    std::string out;
    writer.draw(out, cells, {&run, 1}, false);
    // The corner, line and corner share one switch to the alternate set. The letter and the + need
    // the normal set, and the next line switches again. The switch back before the last x matters:
    // in the alternate set that byte would be a vertical line.
    EXPECT_EQ(out, "\x1b[?25l\x1b[H\x1b[0;37;40m\x1b(0lqk\x1b(BA+\x1b(0q\x1b(Bx");
}

} // namespace
