/*
 * Follows a picture from the choice of a protocol to the bytes that reach the terminal. Tables
 * check what needs no terminal: choosing a protocol, reading replies and placing the picture.
 * After them TerminalPicture, raise_colours and the whole TerminalHost run on a pty whose other
 * end the test holds, so that drain() shows what was sent. Replies and keys have to be written to
 * pty.master before the call that reads them. Env objects set process-wide variables before the
 * object under test is made and put them back at the end.
 */
#include "host/terminal/colour_proof.h"
#include "host/terminal/picture_choice.h"
#include "host/terminal/picture_layout.h"
#include "host/terminal/picture_queries.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_picture.h"
#include "tests/host/terminal/pty.h"

#include "pc/host.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using host::PictureAnswers;
using host::PictureChoice;
using host::PictureProtocol;

struct ChoiceCase {
    std::vector<std::string> env;
    PictureAnswers answers;
    bool ask;
    PictureProtocol want;
};

constexpr PictureAnswers kSilent{};
constexpr PictureAnswers kDa1Plain{.answered = true};
constexpr PictureAnswers kDa1Sixel{.answered = true, .sixel = true};
constexpr PictureAnswers kKittyOk{.answered = true, .kitty = true};

// Inside a multiplexer the answers have no say: with TMUX set or a TERM of screen, even a Sixel or
// kitty answer leads to symbols. Elsewhere an answer counts although the terminal need not be
// asked, as for foot, and a terminal known from the environment gets its protocol with no answer
// at all.
TEST(PictureChoice, FromTheTerminalDatabaseTheAnswersAndTheMultiplexer) {
    using P = PictureProtocol;
    const ChoiceCase cases[] = {
        {{"TERM=xterm-256color"}, kSilent, true, P::Symbols},
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, kDa1Plain, true, P::Symbols},
        {{"TERM=xterm"}, kDa1Sixel, true, P::Sixel},
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, kKittyOk, true, P::Kitty},
        // Sixel named but no device attributes: the answer was cut off.
        {{"TERM=xterm"}, {.sixel = true}, true, P::Symbols},
        {{"TERM=xterm-kitty"}, kSilent, false, P::Kitty},
        {{"TERM=mlterm"}, kSilent, false, P::Sixel},
        {{"TERM=foot", "COLORTERM=truecolor"}, kKittyOk, false, P::Kitty},
        {{"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"}, kSilent, false, P::Iterm2},
        {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, kSilent, false, P::Sixel},
        // tmux answers the queries itself and passes no pixels on.
        {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, kDa1Sixel, false, P::Symbols},
        {{"TERM=xterm-kitty", "TMUX=/tmp/tmux-0/default,1,0", "COLORTERM=truecolor"},
         kKittyOk,
         false,
         P::Symbols},
        {{"TERM=screen.xterm-256color"}, kDa1Sixel, false, P::Symbols},
        {{"TERM=dumb"}, kSilent, false, P::Symbols},
        {{"TERM=linux"}, kDa1Plain, true, P::Symbols},
        {{}, kSilent, false, P::Symbols},
    };
    for (const ChoiceCase& c : cases) {
        std::string where;
        for (const auto& w : c.env) where += w + " ";
        EXPECT_EQ(host::picture_ask_terminal(c.env), c.ask) << where;
        PictureChoice got = host::choose_picture(c.env, c.answers, host::TermCaps{});
        EXPECT_EQ(int(got.protocol), int(c.want)) << where;
    }
}

// The colour depth is passed on as it is, and the glyphs follow the other two fields: without
// UTF-8 they are ASCII, on the Linux console half blocks, in the remaining cases blocks, even with
// a depth of None.
TEST(PictureChoice, SymbolsInTheTerminalsColoursAndCharacters) {
    using D = host::ColourDepth;
    using G = host::PictureGlyphs;
    struct Case {
        D depth;
        bool utf8, linux_console;
        G glyphs;
    };
    const Case cases[] = {
        {D::Direct, true, false, G::Blocks},    {D::Cube256, true, false, G::Blocks},
        {D::Ansi16, true, true, G::HalfBlocks}, {D::Ansi8, false, false, G::Ascii},
        {D::None, true, false, G::Blocks},
    };
    const std::vector<std::string> env = {"TERM=xterm-256color"};
    for (const Case& c : cases) {
        host::TermCaps caps;
        caps.colours = c.depth;
        caps.utf8 = c.utf8;
        caps.linux_console = c.linux_console;
        PictureChoice got = host::choose_picture(env, kSilent, caps);
        EXPECT_EQ(int(got.colours), int(c.depth));
        EXPECT_EQ(int(got.glyphs), int(c.glyphs)) << int(c.depth);
    }
}

// Replies are taken out of the bytes wherever they stand, and the rest keeps its order, so the
// keys before and after a reply come out joined.
TEST(PictureReplies, AnswersPickedOutKeysKept) {
    struct Case {
        std::string bytes;
        bool answered, sixel, kitty;
        // In pixels, 0 for not told. The replies give the height first: \x1b[4;400;640t is an area
        // 640 wide and 400 high, \x1b[6;16;8t a cell 8 wide and 16 high.
        int area_w, area_h, cell_w, cell_h;
        std::string rest;
    };
    // A cell of 256 x 256 and an area of 16384 x 16384 are still taken, 2000 and 60000 are not. A
    // refused reply is removed all the same, as in rest it would pass for keys. A reply cut off,
    // such as \x1b[?62;, stays in rest.
    const Case cases[] = {
        {"\x1b[?62;4;6;22c", true, true, false, 0, 0, 0, 0, ""},
        {"\x1b[?62;6;22c", true, false, false, 0, 0, 0, 0, ""},
        // The first number is the terminal's class, not a feature.
        {"\x1b[?4;6c", true, false, false, 0, 0, 0, 0, ""},
        {"\x1b_Gi=31;OK\x1b\\\x1b[4;400;640t\x1b[6;16;8t\x1b[?62;22c", true, false, true, 640, 400,
         8, 16, ""},
        {"\x1b_Gi=31;ENOENT:no such image\x1b\\\x1b[?1;2c", true, false, false, 0, 0, 0, 0, ""},
        // Keys typed while the answers came.
        {"j\x1b[A\x1b[?62;4c\x1b[B", true, true, false, 0, 0, 0, 0, "j\x1b[A\x1b[B"},
        {"\x1b[4;480;640t\x1b[?62;", false, false, false, 640, 480, 0, 0, "\x1b[?62;"},
        {"", false, false, false, 0, 0, 0, 0, ""},
        // Sizes out of all bounds are no answer, and taken for nothing else.
        {"\x1b[6;2000;2000t\x1b[4;60000;60000t\x1b[?62;4c", true, true, false, 0, 0, 0, 0, ""},
        {"\x1b[6;0;8t\x1b[4;400;0t\x1b[6;16;99999999999t\x1b[?1c", true, false, false, 0, 0, 0, 0,
         ""},
        {"\x1b[?62;4;99999c", false, false, false, 0, 0, 0, 0, ""},
        {"\x1b[6;256;256t\x1b[4;16384;16384t\x1b[?1c", true, false, false, 16384, 16384, 256, 256,
         ""},
    };
    for (const Case& c : cases) {
        host::PictureReplies r = host::parse_picture_replies(c.bytes);
        EXPECT_EQ(r.answers.answered, c.answered) << c.bytes;
        EXPECT_EQ(r.answers.sixel, c.sixel) << c.bytes;
        EXPECT_EQ(r.answers.kitty, c.kitty) << c.bytes;
        EXPECT_EQ(r.area_w, c.area_w) << c.bytes;
        EXPECT_EQ(r.area_h, c.area_h) << c.bytes;
        EXPECT_EQ(r.cell_w, c.cell_w) << c.bytes;
        EXPECT_EQ(r.cell_h, c.cell_h) << c.bytes;
        EXPECT_EQ(r.rest, c.rest) << c.bytes;
    }
}

// What the answers to the colour queries prove; the device attributes end
// each, and nothing is left as typed.
TEST(PictureReplies, ColoursTheTerminalProves) {
    struct Case {
        std::string bytes;
        host::ColourProof want;
    };
    const host::ColourProof none{}, direct{.direct = true}, c256{.colours = 256};
    // The first two differ only in their separators, and both name a colour by its three parts;
    // 38;5;16 is a palette entry instead and proves nothing. Version numbers count within limits:
    // 379 goes with 256 colours, while 200 or 99999 in the same place proves none.
    const Case cases[] = {
        {"\x1bP1$r0;38:2::1:2:3m\x1b\\", direct},
        {"\x1bP1$r0;38;2;1;2;3m\x1b\\", direct},
        {"\x1bP1$r0;38;5;16m\x1b\\", none},
        {"\x1bP0$r\x1b\\", none},
        {"\x1bP1+r524742\x1b\\", direct},
        {"\x1bP1+r636f6c6f7273=323536\x1b\\", c256},
        {"\x1bP1+r636f6c6f7273=38;524742=382f38\x1b\\", {.direct = true, .colours = 8}},
        {"\x1bP1+r636f6c6f7273=3939393939393939\x1b\\", none},
        {"\x1bP0+r524742\x1b\\", none},
        {"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c", c256},
        {"\x1bP>|kitty(0.26.5)\x1b\\", direct},
        {"\x1b[>65;6800;1c", direct},
        {"\x1b[>41;200;0c", none},
        {"\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\", none},
        {"\x1b[>41;99999;0c", none},
    };
    for (const Case& c : cases) {
        const host::PictureReplies r = host::parse_picture_replies(c.bytes + "\x1b[?62;22c");
        EXPECT_EQ(r.colours, c.want) << c.bytes;
        EXPECT_TRUE(r.answers.answered) << c.bytes;
        EXPECT_EQ(r.rest, "") << c.bytes;
    }
}

// Four to three in cells twice as high as wide is 8 columns to 3 rows. 25 rows want 66.7 columns,
// rounded to 67, and (80 - 67) / 2 leaves 6 in front; in 40 x 25 the width is the limit, with 40 *
// 3 / 8 = 15 rows from row 5. A place is column and row from 0, then columns and rows, then
// pixels, which stay 0 for symbols.
TEST(PictureLayout, SymbolsFillFourToThreeInCellsOfOneToTwo) {
    struct Case {
        host::TermSize room;
        host::PicturePlace want;
    };
    const Case cases[] = {
        {{80, 25}, {6, 0, 67, 25, 0, 0}},
        {{120, 30}, {20, 0, 80, 30, 0, 0}},
        {{40, 25}, {0, 5, 40, 15, 0, 0}},
        {{1, 1}, {0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::place_symbols(c.room), c.want) << c.room.cols << "x" << c.room.rows;
}

TEST(PictureLayout, PixelsFitTheTextAreaAsTheWindowDoes) {
    struct Case {
        int src_w, src_h;
        host::TermSize room;
        host::PixelSize area;
        // Keeps the last row free, so 25 rows of 16 pixels leave 24 * 16 = 384 of height.
        bool spare;
        host::PicturePlace want;
        int height_step = 1;
    };
    // In the first case 384 of height asks for 512 of width, which is 64 columns, and (80 - 64) /
    // 2 = 8. 320 x 200 is drawn at three times its width, 960, and four to three makes that 720
    // high, not 600. In the Sixel case 377 high would be 502 wide; scaled by 372 / 377 this is
    // 495, where 372 * 4 / 3 would be 496. With more cells than pixels the place stays empty.
    const Case cases[] = {
        // 8 x 16 cells, the last row kept free: 512 x 384 in 64 x 24 cells.
        {640, 480, {80, 25}, {640, 400}, true, {8, 0, 64, 24, 512, 384}},
        // Unknown pixels count as 8 x 16 cells.
        {640, 480, {80, 25}, {0, 0}, true, {8, 0, 64, 24, 512, 384}},
        // So do absurd ones; a picture is never larger than a screen's worth.
        {640, 480, {80, 25}, {65535, 65535}, true, {8, 0, 64, 24, 512, 384}},
        {640, 480, {80, 25}, {80 * 300, 25 * 300}, true, {8, 0, 64, 24, 512, 384}},
        {640, 480, {256, 96}, {256 * 64, 96 * 64}, false, {98, 25, 60, 45, 3840, 2880}},
        {640, 480, {65535, 65535}, {1000, 800}, true, {}},
        // Room for the native width: a whole multiple wins, as in the window.
        {640, 480, {80, 25}, {800, 500}, false, {8, 0, 64, 24, 640, 480}},
        {320, 200, {100, 40}, {1000, 800}, false, {2, 2, 96, 36, 960, 720}},
        // Sixel's bands of six: 29 rows of 13 pixels, 377 high, come to 372,
        // the width with it; a height of whole bands stays.
        {640, 480, {80, 30}, {560, 390}, true, {4, 0, 71, 29, 495, 372}, 6},
        {640, 480, {80, 25}, {640, 400}, true, {8, 0, 64, 24, 512, 384}, 6},
    };
    for (const Case& c : cases) {
        host::PicturePlace got =
            host::place_pixels(c.src_w, c.src_h, c.room, c.area, c.spare, c.height_step);
        EXPECT_EQ(got, c.want) << c.room.cols << "x" << c.room.rows << " " << c.area.w << "x"
                               << c.area.h;
    }
}

host::TermCaps direct_colour() {
    host::TermCaps caps;
    caps.colours = host::ColourDepth::Direct;
    return caps;
}

class NullHost : public pc::Host {
  public:
    uint64_t now = 0;
    uint64_t now_us() override { return now; }
    // Time jumps to the deadline, so a wait ends at once and costs no real time.
    void wait(uint64_t deadline, bool) override { now = deadline; }
    void poll(pc::KeySink&) override {}
    void present(pc::Machine&) override {}
};

// Sets a variable for its own lifetime, or unsets it if the value is null. Two objects for one
// name may be nested, as locals are destroyed in reverse order and each puts back what it found.
class Env {
  public:
    Env(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may overwrite the string getenv points to.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Env() { had_ ? setenv(name_.c_str(), old_.c_str(), 1) : unsetenv(name_.c_str()); }

  private:
    std::string name_, old_;
    // Tells a variable that was empty from one that was not there, which has to be unset again and
    // not left empty.
    bool had_ = false;
};

// A terminal the test plays, its answers not echoed.
struct RawPty : Pty {
    // Has to happen before anything is written to the master: tests compare drain() with the exact
    // queries, and echoed answers would be mixed in.
    RawPty() { make_raw(); }
};

// Mode 13h with the left half of the screen in colour 4, the right half in
// colour 1.
void paint_halves(pc::Machine& m) {
    m.video.set_mode(0x13);
    // One byte per pixel, 320 to a row. The last offset is 199 * 320 + 319 = 63999, which still
    // fits uint16_t.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            m.mem.write8(pc::FarPtr{pc::map::kGraphicsSeg, uint16_t(y * 320 + x)}, x < 160 ? 4 : 1);
}

// How many cursor placements in `s` go to column `col` (1-based), or to any
// column with col 0.
int placements(const std::string& s, int col = 0) {
    int n = 0;
    // Reads the digits and semicolons behind each \x1b[ and looks at the byte that ends them.
    // \x1b[25;7H ends in H and gives column 7; \x1b[?25l stops at the question mark and is passed
    // over.
    for (size_t at = s.find("\x1b["); at != std::string::npos; at = s.find("\x1b[", at + 1)) {
        size_t i = at + 2, semi = std::string::npos;
        while (i < s.size() && (std::isdigit(uint8_t(s[i])) || s[i] == ';')) {
            if (s[i] == ';') semi = i;
            ++i;
        }
        // A bare \x1b[H or one without a row does not count, so homing the cursor is not taken for
        // a row of the picture.
        if (i == s.size() || s[i] != 'H' || semi == std::string::npos || semi == at + 2) continue;
        // Compared as text and in full, so column 7 does not match 17.
        if (col == 0 || s.substr(semi + 1, i - semi - 1) == std::to_string(col)) ++n;
    }
    return n;
}

TEST(TerminalPicture, SymbolsDrawnOncePerPictureRowByRowInThePicturesColours) {
    Env term("TERM", "tmux-256color"), tmux("TMUX", "x"), colorterm("COLORTERM", "truecolor");
    RawPty pty;
    NullHost h;
    pc::Machine m(h);
    paint_halves(m);
    std::string typed, out;
    host::TerminalPicture picture(pty.slave, typed, direct_colour());
    EXPECT_EQ(pty.drain(), ""); // tmux is not asked
    ASSERT_EQ(int(picture.choice().protocol), int(PictureProtocol::Symbols));

    // The last argument asks for the picture even if nothing changed: further down, false gives no
    // output for the same picture and true draws it again.
    picture.present(m, 0, out, {80, 25}, true);
    // Each of the 25 rows from column 7, nothing outside the 67 columns.
    EXPECT_EQ(placements(out, 7), 25);
    // The same count with and without a column means that no row starts anywhere else.
    EXPECT_EQ(placements(out), 25);
    EXPECT_NE(out.find("\x1b[25;7H"), std::string::npos);
    // Colours 4 and 1 as 24-bit values: a DAC level of 42 out of 63 becomes 42 * 255 / 63 = 170.
    EXPECT_NE(out.find("2;170;0;0"), std::string::npos);
    EXPECT_NE(out.find("2;0;0;170"), std::string::npos);
    // A line feed on the last row would scroll the picture up.
    EXPECT_EQ(out.find("\n"), std::string::npos);

    out.clear();
    picture.present(m, 1000, out, {80, 25}, false);
    EXPECT_EQ(out, "");
    picture.present(m, 2000, out, {80, 25}, true);
    EXPECT_NE(out, "");

    // A palette load alone is a new picture.
    out.clear();
    // DAC levels run to 63, so green at 63 has to arrive as 255. The pixels in video memory stay
    // as they were.
    const uint8_t green[3] = {0, 63, 0};
    m.vga.set_dac_block(4, 1, green);
    picture.present(m, 3000, out, {80, 25}, false);
    EXPECT_NE(out.find("2;0;255;0"), std::string::npos);
    EXPECT_EQ(out.find("2;170;0;0"), std::string::npos);
}

TEST(TerminalPicture, SymbolsOnlyFromTheFontsCharacters) {
    NullHost h;
    pc::Machine m(h);
    paint_halves(m);
    // A diagonal, which finer symbols would follow.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < y; ++x)
            m.mem.write8(pc::FarPtr{pc::map::kGraphicsSeg, uint16_t(y * 320 + x)}, 15);
    using G = host::PictureGlyphs;
    for (G glyphs : {G::Blocks, G::HalfBlocks, G::Ascii}) {
        host::TerminalPicture picture(
            PictureChoice{PictureProtocol::Symbols, host::ColourDepth::Direct, glyphs});
        std::string out;
        picture.present(m, 0, out, {80, 25}, true);
        int halves = 0, finer = 0, other = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (uint8_t(out[i]) < 0x80) continue;
            // The block characters take three bytes in UTF-8; the minimum keeps the view inside
            // out at its end.
            std::string_view ch(out.data() + i, std::min<size_t>(3, out.size() - i));
            // Leaves i on the last byte of the character, and the loop's own step goes on to the
            // next.
            i += ch.size() - 1;
            // The upper and lower half, the full block and the left and right half. They are
            // sorted out first because they also lie in the range tested next.
            if (ch == "\u2580" || ch == "\u2584" || ch == "\u2588" || ch == "\u258C" ||
                ch == "\u2590") {
                ++halves;
            } else if (ch >= "\u2580" && ch <= "\u259F") {
                // UTF-8 strings sort as their code points do, so comparing them tests the range
                // U+2580 to U+259F.
                ++finer;
            } else {
                ++other;
            }
        }
        EXPECT_EQ(other, 0) << int(glyphs);
        // Finer characters are demanded with Blocks as well as forbidden elsewhere, so the
        // diagonal has to bring some out.
        EXPECT_EQ(finer > 0, glyphs == G::Blocks) << int(glyphs);
        EXPECT_EQ(halves > 0, glyphs != G::Ascii) << int(glyphs);
    }
}

TEST(TerminalPicture, AsksATerminalTheDatabaseDoesNotKnowAndKeepsTheKeys) {
    Env term("TERM", "xterm"), tmux("TMUX", nullptr), colorterm("COLORTERM", nullptr);
    RawPty pty;
    // The terminal's answers (and a key typed among them) are there before
    // it is asked.
    std::string answer = "x\x1b[6;20;10t\x1b[?63;1;4c";
    ASSERT_EQ(write(pty.master, answer.data(), answer.size()), ssize_t(answer.size()));
    NullHost h;
    pc::Machine m(h);
    paint_halves(m);
    std::string typed = "a", out;
    // The constructor sends the queries and reads the replies itself, so the test could write
    // nothing between the two.
    host::TerminalPicture picture(pty.slave, typed, host::TermCaps{});
    EXPECT_EQ(pty.drain(), host::kPictureQueries);
    EXPECT_EQ(typed, "ax");
    ASSERT_EQ(int(picture.choice().protocol), int(PictureProtocol::Sixel));

    // 24 free rows of 20 pixels are 480 high, with 640 of width or 64 columns; (80 - 64) / 2 = 8
    // in front make column 9 counted from 1. The 14 bytes compared hide the cursor, place it and
    // open the Sixel string.
    picture.present(m, 0, out, {80, 25}, true);
    // 10 x 20 cells, the last row spare: 640 x 480 from column 9, row 1.
    EXPECT_EQ(out.substr(0, 14), "\x1b[?25l\x1b[1;9H\x1bP");
    EXPECT_NE(out.find("\"1;1;640;480"), std::string::npos);
}

TEST(TerminalPicture, ATerminalThatDoesNotAnswerGetsSymbols) {
    Env term("TERM", "xterm"), tmux("TMUX", nullptr), colorterm("COLORTERM", nullptr);
    RawPty pty;
    std::string typed;
    // Nothing was written to the master, so the constructor has to give up waiting by itself.
    host::TerminalPicture picture(pty.slave, typed, host::TermCaps{});
    EXPECT_EQ(pty.drain(), host::kPictureQueries);
    EXPECT_EQ(int(picture.choice().protocol), int(PictureProtocol::Symbols));
    EXPECT_EQ(int(picture.choice().colours), int(host::TermCaps{}.colours));
}

// Answers that come after the wait (a terminal slow to answer) still count.
TEST(TerminalPicture, ALateAnswerBringsItsProtocol) {
    Env term("TERM", "xterm"), tmux("TMUX", nullptr), colorterm("COLORTERM", nullptr);
    RawPty pty;
    std::string typed;
    host::TerminalPicture picture(pty.slave, typed, host::TermCaps{});
    pty.drain();
    ASSERT_EQ(int(picture.choice().protocol), int(PictureProtocol::Symbols));
    // Device attributes without a 4 among the features bring no new protocol, so false comes back.
    EXPECT_FALSE(picture.answered_late(host::parse_picture_replies("\x1b[?62;22c")));
    EXPECT_TRUE(picture.answered_late(host::parse_picture_replies("\x1b[6;20;10t\x1b[?62;4c")));
    EXPECT_EQ(int(picture.choice().protocol), int(PictureProtocol::Sixel));
}

// A terminal whose description says 8 colours proves 24-bit colour in the
// same round as the picture queries, whose replies the picture then takes.
TEST(RaiseColours, OneRoundWithThePictureQueriesTheKeysKept) {
    Env term("TERM", "xterm"), tmux("TMUX", nullptr), colorterm("COLORTERM", nullptr);
    RawPty pty;
    const std::string answer = "k\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[6;20;10t\x1b[?62;4c";
    ASSERT_EQ(write(pty.master, answer.data(), answer.size()), ssize_t(answer.size()));
    host::TermEnv env;
    env.term = "xterm";
    host::TermCaps caps = host::term_caps(host::terminfo_caps(env.term), env);
    ASSERT_EQ(int(caps.colours), int(host::ColourDepth::Ansi8));
    std::string typed;
    // Changes caps in place, adds the key to typed and hands the replies back for the picture.
    const auto replies = host::raise_colours(pty.slave, caps, env, typed);
    EXPECT_EQ(int(caps.colours), int(host::ColourDepth::Direct));
    EXPECT_EQ(pty.drain(), std::string(host::kColourQueries) + host::kPictureQueries);
    EXPECT_EQ(typed, "k");
    ASSERT_TRUE(replies);
    // Given the replies, the picture asks nothing more, which the empty drain below shows, and
    // takes Sixel from them.
    host::TerminalPicture picture(pty.slave, typed, caps, &*replies);
    EXPECT_EQ(pty.drain(), "");
    EXPECT_EQ(int(picture.choice().protocol), int(PictureProtocol::Sixel));
    EXPECT_EQ(int(picture.choice().colours), int(host::ColourDepth::Direct));
}

// Where nothing can change the depth, nothing is asked; a tmux that cannot
// be reached changes nothing.
TEST(RaiseColours, NotAskedWhereNothingCanChange) {
    Env term("TERM", "xterm-256color"), tmux("TMUX", nullptr), colorterm("COLORTERM", nullptr);
    RawPty pty;
    for (const char* name : {"xterm-256color", "linux", "vt100"}) {
        host::TermEnv env;
        env.term = name;
        host::TermCaps caps = host::term_caps(host::terminfo_caps(name), env);
        const host::ColourDepth before = caps.colours;
        std::string typed;
        EXPECT_FALSE(host::raise_colours(pty.slave, caps, env, typed)) << name;
        EXPECT_EQ(int(caps.colours), int(before)) << name;
        EXPECT_EQ(pty.drain(), "") << name;
    }
    // Covers the unset TMUX above until the end of the test, with a socket path that should not
    // exist.
    Env gone("TMUX", "/nonexistent/tmux-socket,1,0");
    host::TermEnv env;
    env.term = "tmux-256color";
    env.tmux = true;
    host::TermCaps caps = host::term_caps(host::terminfo_caps(env.term), env);
    std::string typed;
    EXPECT_FALSE(host::raise_colours(pty.slave, caps, env, typed));
    EXPECT_EQ(int(caps.colours), int(host::ColourDepth::Cube256));
    EXPECT_EQ(pty.drain(), "");
}

TEST(RaiseColours, TmuxFeatures) {
    // RGB has to be a whole entry between commas, so RGBX does not count. A line end after the
    // last entry is no part of it.
    const std::pair<const char*, bool> cases[] = {
        {"256,RGB,title,usstyle\n", true},
        {"RGB\n", true},
        {"256,bpaste\n", false},
        {"RGBX,256", false},
        {"", false},
        {"title,RGB", true},
    };
    for (const auto& [features, rgb] : cases)
        EXPECT_EQ(host::tmux_features_rgb(features), rgb) << features;
}

// The terminal host on a terminal of the test's, in a tmux pane with true
// colour: pictures in symbols, the terminal asked nothing.
class TerminalPictureHost : public ::testing::Test {
  protected:
    Env term_{"TERM", "tmux-256color"}, tmux_{"TMUX", "x"}, colorterm_{"COLORTERM", "truecolor"};
    RawPty pty;
    // Sizes the pty before the host starts, so that its first picture already fits. The tests
    // check the result for null before they use it.
    std::unique_ptr<host::TerminalHost> attach(int cols, int rows) const {
        pty.resize(cols, rows);
        return pty.attach(direct_colour());
    }
};

TEST_F(TerminalPictureHost, ATooSmallTerminalShowsThePictureAtOnceButHoldsTheTextScreen) {
    auto h = attach(40, 12);
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    paint_halves(m);
    // A key waits, for the text screen's notice below: the picture takes none.
    ASSERT_EQ(write(pty.master, "x", 1), 1);
    h->present(m);
    std::string picture = pty.drain();
    EXPECT_EQ(picture.find("Please enlarge"), std::string::npos);
    EXPECT_EQ(picture.find("\x1b[8;25;80t"), std::string::npos); // no request to grow
    // The height is the limit here: 12 rows take 12 * 8 / 3 = 32 of the 40 columns.
    EXPECT_EQ(placements(picture), 12);

    // Text needs the whole screen: the notice, until the key goes on anyway.
    m.video.set_mode(0x03);
    h->present(m);
    EXPECT_NE(pty.drain().find("Please enlarge the terminal to 80x25"), std::string::npos);
}

TEST_F(TerminalPictureHost, TheHostDrawsItAgainWhenResizedOrContinuedAndClearsItForText) {
    auto h = attach(80, 25);
    ASSERT_TRUE(h);
    {
        // The machine refers to the host, so this block ends its life before h.reset().
        pc::Machine m(*h);
        paint_halves(m);
        h->present(m);
        std::string first = pty.drain();
        EXPECT_EQ(placements(first, 7), 25);

        h->present(m);
        EXPECT_EQ(pty.drain(), "");

        pty.resize(100, 30);
        // raise() returns only after a signal handler has run, so the next present() can already
        // act on it.
        raise(SIGWINCH);
        h->present(m);
        std::string resized = pty.drain();
        // The old picture began at column 7 and the new one begins at 11, so without a clear the
        // columns between would keep the old one.
        EXPECT_NE(resized.find("\x1b[2J"), std::string::npos);
        // 80 x 30 cells from column 11.
        EXPECT_EQ(placements(resized, 11), 30);

        // The size and the picture are unchanged, but others may have written on the screen during
        // a stop, so all 30 rows are drawn again.
        raise(SIGCONT);
        h->present(m);
        EXPECT_EQ(placements(pty.drain(), 11), 30);
    }
    // Ending on a picture leaves a clear screen to the shell.
    h.reset();
    // \x18 cancels an escape sequence that was cut off; then the attributes are reset, the cursor
    // is shown and the screen is cleared. The whole string is compared, so the order counts too.
    EXPECT_EQ(pty.drain(), "\x18\x1b[0m\x1b[?25h\x1b[H\x1b[2J");

    h = attach(80, 25);
    ASSERT_TRUE(h);
    {
        pc::Machine m(*h);
        paint_halves(m);
        h->present(m);
        // Throws the picture's bytes away, so that the checks below see the text screen's output
        // only.
        pty.drain();
        m.video.set_mode(0x03);
        m.video.write_char_attr(0, 'T', 0x07, 1);
        h->present(m);
        std::string text = pty.drain();
        EXPECT_NE(text.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(text.find("T"), std::string::npos);
        EXPECT_EQ(text.find("\u2580"), std::string::npos);
    }
}

} // namespace
