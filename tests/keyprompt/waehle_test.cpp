#include "keyprompt/waehle.h"

#include "host/headless/headless_host.h"
#include "tests/host/headless/script_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using Prepare = std::function<void(pc::Machine&)>;

// Long enough for any key script; a prompt still waiting then ends with 124.
constexpr uint64_t kTimeoutMs = 60000;
// The expected code of cases in which no key may answer: the script runs out and the host's
// timeout ends the run.
constexpr int kStillWaiting = host::HeadlessHost::kTimeoutCode;

using headless_test::keys;

struct Outcome {
    int code = -1;
    std::vector<uint8_t> before, after; // text cells, character then attribute
    pc::CursorInfo cursor;
    uint8_t mode = 0;
    int keys_in_buffer = 0;
    bool break_pending = false; // DOS's note of a break no one has acted on
};

// Runs the prompt on a fresh machine and checks that every interrupt vector
// is what it was before, whichever way the program ended.
Outcome run_waehle(std::vector<std::string> args, const std::string& key_list = "",
                   const Prepare& setup = {}, host::HeadlessHost* custom_host = nullptr) {
    host::HeadlessHost plain_host(keys(key_list));
    host::HeadlessHost& h = custom_host ? *custom_host : plain_host;
    h.set_timeout_ms(kTimeoutMs);
    pc::MachineConfig cfg;
    cfg.args = std::move(args);
    cfg.start_ticks = 0;
    pc::Machine m(h, cfg);
    if (setup) setup(m);

    Outcome o;
    auto cells = m.video.text_cells();
    o.before.assign(cells.begin(), cells.end());
    auto vectors_before = m.vectors.snapshot();
    o.code = m.run(waehle_main);
    auto vectors_after = m.vectors.snapshot();
    for (int n = 0; n < 256; ++n)
        EXPECT_TRUE(vectors_before[n] == vectors_after[n]) << "INT " << std::hex << n << "h";

    cells = m.video.text_cells();
    o.after.assign(cells.begin(), cells.end());
    o.cursor = m.video.get_cursor(0);
    o.mode = m.video.get_mode().mode;
    o.keys_in_buffer = m.keyboard.count();
    o.break_pending = m.dos.break_pending();
    return o;
}

std::string row_text(const std::vector<uint8_t>& cells, int row) {
    std::string s;
    for (int col = 0; col < pc::Video::kCols; ++col) s += char(cells[(row * 80 + col) * 2]);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

uint8_t attr_at(const std::vector<uint8_t>& cells, int col, int row) {
    // Two bytes a cell, the attribute second: column 5 of row 3 is cell 245, with its character at
    // 490 and its attribute at 491.
    return cells[(row * 80 + col) * 2 + 1];
}

// Puts the cursor at (col, row) over a cell of attribute `attr`.
Prepare cursor_over(uint8_t col, uint8_t row, uint8_t attr) {
    // Captures by value, since the returned function runs after this call has ended. The cursor is
    // set first because the character is written where it stands.
    return [=](pc::Machine& m) {
        m.video.set_cursor(0, col, row);
        m.video.write_char_attr(0, 'x', attr, 1);
    };
}

// The expected code is the place in the mask counted from 1, or kStillWaiting if no key fits.
struct AnswerCase {
    const char* name;
    std::vector<std::string> args; // code page 437
    std::string keys;              // pcrun key list, UTF-8
    int code;
    std::vector<uint16_t> typed_ahead = {}; // in the BIOS buffer at the start
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, EndWithThePositionOfTheFirstMatchingKey) {
    const auto& c = GetParam();
    Outcome o = run_waehle(c.args, c.keys, [&c](pc::Machine& m) {
        // Pushed during setup, so these words are in the buffer before the program starts to read.
        // With N typed ahead and j in the script, the mask JN must give 2 and not 1.
        for (uint16_t k : c.typed_ahead) m.keyboard.push(k);
    });
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.after, o.before) << "the prompt writes nothing";
}

// For the mask "JNj" the key j gives 1, not 3: letters match without regard to case and the first
// place wins. Keys outside the mask are passed over, so "5,." on "+-.5" ends at the 5 with 4.
// Umlauts are compared as they are, with no change of case.
const AnswerCase kAnswers[] = {
    {"LowerKeyUpperCasedMask", {"abcd"}, "b", 2},
    {"UpperKey", {"abcd"}, "B", 2},
    {"FirstOccurrenceWins", {"JNj"}, "j", 1},
    {"ExtendedKeysIgnored", {"123"}, "F3,Up,Down,Left,Right,Home,3", 3},
    {"ExtendedKeysNeverAnswer", {"123"}, "F3,Up,Left", kStillWaiting},
    // Up is 4800h and F1 3B00h: their scan codes are the characters H and ;.
    {"ScanCodeIsNotTheCharacter", {"H;"}, "Up,F1", kStillWaiting},
    {"UmlautMatchesItself", {"\x84"}, "\xc3\xa4", 1},
    {"UmlautNotUpperCased", {"\x84"}, "\xc3\x84", kStillWaiting},
    {"UpperUmlautMaskTakesOnlyUpper", {"\x8e"}, "\xc3\xa4,\xc3\x84", 1},
    {"OtherKeysIgnoredSilently", {"JN"}, "x,Enter,Esc,Space,Tab,n", 2},
    {"DigitsAndPunctuationAnswer", {"+-.5"}, "5,.", 4},
    {"ControlCharactersSeparateParameters", {"\tJN\x1f"}, "n", 2},
    {"CtrlCAsACharacterIsIgnored", {"JN"}, "j", 1, {0x2E03}},
    {"KeysTypedBeforeTheStartAreReadFirst", {"JN"}, "j", 2, {0x2D78, 0x316E}},
    {"NoKeyMeansWaitingForever", {"JN"}, "", kStillWaiting},
};

INSTANTIATE_TEST_SUITE_P(Waehle, Answers, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows as they stand on the screen, in code page 437, where 81h is the u umlaut. Two strings are
// split after that byte because a following c is a hex digit and would be read as part of the
// escape.
const std::array<std::string, 11> kHelp = {
    "", // the banner, checked apart
    "",
    "Liest Zeichen von der Tastatur,",
    "Gibt Positions des Zeichens in der Maske",
    "als ERRORLEVEL zur Verarbeitung im Batch zur\x81"
    "ck.",
    "",
    "Beispiel:  WAEHLE ABCD",
    "           liest Zeichen von der Tastatur, bis ein",
    "           a,b,c oder d eingegeben wird.",
    "           F\x81r B wird beispielsweise 2 zur\x81"
    "ckgegeben.",
    "",
};

// Expects the help at first_row with one attribute throughout. The colour is checked up to the
// last character of a row that is not blank; the cells to the right of it are not looked at.
void expect_help(const Outcome& o, int first_row, uint8_t attr) {
    std::string banner = row_text(o.after, first_row);
    EXPECT_EQ(banner.substr(0, 14), "WAEHLE.EXE    ");
    EXPECT_GT(banner.size(), 14u) << "the banner has a notice after the name";
    for (size_t i = 1; i < kHelp.size(); ++i)
        EXPECT_EQ(row_text(o.after, first_row + int(i)), kHelp[i]) << "help line " << i + 1;
    for (size_t i = 0; i < kHelp.size(); ++i) {
        int row = first_row + int(i);
        for (size_t col = 0; col < row_text(o.after, row).size(); ++col)
            ASSERT_EQ(attr_at(o.after, int(col), row), attr) << "row " << row << " col " << col;
    }
    EXPECT_EQ(o.cursor.col, 0);
}

TEST(Waehle, HelpTextWithoutOneParameter) {
    // No parameter, two, and one with a control character inside, which separates like a blank and
    // so makes two.
    const std::vector<std::vector<std::string>> arg_lists = {{},
                                                             {"AB", "CD"},
                                                             {"A\x01"
                                                              "B"}};
    for (const auto& args : arg_lists) {
        SCOPED_TRACE(testing::PrintToString(args));
        // The blink bit of the cell under the cursor is not taken over.
        Outcome o = run_waehle(args, "j", [](pc::Machine& m) {
            // 9Eh without its top bit, the blink bit, is 1Eh, the attribute expected below.
            cursor_over(0, 2, 0x9E)(m);
            m.keyboard.push(pc::keys::for_char('j'));
        });
        EXPECT_EQ(o.code, 0);
        expect_help(o, 2, 0x1E);
        // The text starts in row 2 and has 11 lines, so the cursor ends in row 13.
        EXPECT_EQ(o.cursor.row, 13);
        EXPECT_EQ(o.keys_in_buffer, 1) << "no key is read";
    }
}

TEST(Waehle, HelpTextScrollsAtTheBottom) {
    Outcome o = run_waehle({}, "", cursor_over(0, 24, 0x47));
    EXPECT_EQ(o.code, 0);
    // Starting in the bottom row, the 11 line ends scroll the screen by 11. The banner moves from
    // row 24 to 13 and the cursor stays in row 24.
    expect_help(o, 24 - int(kHelp.size()), 0x47);
    EXPECT_EQ(o.cursor.row, 24);
}

TEST(Waehle, GraphicsModeBecomesColourText) {
    // Mode 6 stands for the CGA graphics modes, which the VGA model does not
    // draw; the BIOS data area is all the program looks at.
    const Prepare vga_13h = [](pc::Machine& m) {
        m.video.set_mode(0x13);
        ASSERT_EQ(m.video.get_mode().mode, 0x13);
    };
    const Prepare cga_6 = [](pc::Machine& m) {
        m.mem.write8(pc::FarPtr{pc::map::kBiosDataSeg, pc::bda::kVideoMode}, 6);
        cursor_over(7, 7, 0x4F)(m);
    };
    struct Case {
        const char* name;
        Prepare setup;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {{"13h, mask", vga_13h, {"JN"}, 2},
                          {"13h, help", vga_13h, {}, 0},
                          {"6, mask", cga_6, {"JN"}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = run_waehle(c.args, "n", c.setup);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.mode, 3);
        // Code 0 marks the help case; the others must leave an empty screen.
        if (c.code == 0) {
            expect_help(o, 0, 0x07);
        } else {
            // The character is the low byte and the attribute the high one: 0720h is a blank in
            // attribute 07h.
            for (size_t i = 0; i < o.after.size(); i += 2)
                ASSERT_EQ(o.after[i] | o.after[i + 1] << 8, 0x0720) << "cell " << i / 2;
        }
    }
}

TEST(Waehle, TextModesAreLeftAlone) {
    for (uint8_t mode : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(int(mode));
        Outcome o = run_waehle({"JN"}, "n", [mode](pc::Machine& m) {
            m.video.set_mode(mode);
            cursor_over(3, 4, 0x07)(m);
        });
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.mode, mode);
        EXPECT_EQ(o.after, o.before) << "the screen is not cleared";
    }
}

TEST(Waehle, CtrlBreakWritesCaretCAndEndsWith255) {
    // The key typed after the break goes with the buffer.
    Outcome o = run_waehle({"JN"}, "x,Ctrl-Break@100,j@100", cursor_over(5, 3, 0x9E));
    EXPECT_EQ(o.code, 255);
    EXPECT_EQ(row_text(o.after, 3), "     ^C");
    EXPECT_EQ(attr_at(o.after, 5, 3), 0x1E);
    EXPECT_EQ(attr_at(o.after, 6, 3), 0x1E);
    EXPECT_EQ(o.cursor.col, 0);
    EXPECT_EQ(o.cursor.row, 4);
    EXPECT_EQ(o.keys_in_buffer, 0);
    EXPECT_FALSE(o.break_pending) << "the prompt's own INT 1Bh handler took it, not DOS's";
}

// Raises INT 23h the first time the program waits, as DOS does when it
// finds a break.
class Int23Host : public host::HeadlessHost {
  public:
    pc::Machine* machine = nullptr;
    void wait(uint64_t deadline_us, bool keys_waiting) override {
        // The pointer is cleared before the interrupt is raised, so a later wait does not raise it
        // again.
        if (auto* m = std::exchange(machine, nullptr)) m->vectors.raise(0x23);
        HeadlessHost::wait(deadline_us, keys_waiting);
    }
};

TEST(Waehle, DosBreakEndsWith255) {
    {
        SCOPED_TRACE("while waiting");
        Int23Host h;
        Outcome o = run_waehle(
            {"JN"}, "", [&h](pc::Machine& m) { h.machine = &m; }, &h);
        EXPECT_EQ(o.code, 255);
        EXPECT_EQ(o.after, o.before);
    }
    // With BREAK ON, DOS's first call acts on a break DOS noted before the
    // prompt's own INT 1Bh handler stood.
    auto break_on = [](pc::Machine& m) { m.dos.set_break_checking(true); };
    {
        SCOPED_TRACE("noted before the start, BREAK ON");
        Outcome o = run_waehle({"JN"}, "", [&](pc::Machine& m) {
            break_on(m);
            m.dos.request_break();
        });
        EXPECT_EQ(o.code, 255);
    }
    {
        SCOPED_TRACE("typed while the program starts, BREAK ON");
        Outcome o = run_waehle({}, "Ctrl-Break@0", break_on);
        EXPECT_EQ(o.code, 255);
    }
    {
        // The prompt does no character I/O: the note waits for whoever
        // looks next, the batch interpreter.
        SCOPED_TRACE("noted before the start, BREAK OFF");
        Outcome o = run_waehle({"JN"}, "j", [](pc::Machine& m) { m.dos.request_break(); });
        EXPECT_EQ(o.code, 1);
        EXPECT_TRUE(o.break_pending);
    }
}

} // namespace
