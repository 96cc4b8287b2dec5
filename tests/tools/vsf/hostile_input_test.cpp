// Input from elsewhere: casts built to crash the import, a full disk, names
// built to drive the terminal.
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_text.h"
#include "tools/vsf/term_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf_test::bin;
using vsf_test::read_bytes;
using vsf_test::run_vsf;
using vsf_test::tmp;
using vsf_test::write_text;

// Characters only, without attributes; `cols` must not exceed the screen's width.
std::string row_text(const vsf::PcScreen& s, int row, int cols) {
    std::string t;
    for (int col = 0; col < cols; ++col) t += char(s.at(col, row).ch);
    return t;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename());
    // A directory is walked in no fixed order, so the names are sorted to compare as a list.
    std::sort(names.begin(), names.end());
    return names;
}

// libvterm takes an escape with intermediates, controls or bytes above 7Eh
// before its "[" as a control sequence too; more than 16 parameters in one
// wrote past its argument array.
TEST(TermScreen, ParametersPastTheSixteenthAreDroppedAfterAnyEscape) {
    // Forty separators make forty empty parameters, so with "10;9" behind them the sequence
    // carries 42.
    const std::string params(40, ';');
    for (const std::string escape :
         {"\x1b[", "\x1b [", "\x1b/[", "\x1b'[", "\x1b\x80[", "\x1b\xe4\xe4[", "\x1b\n[",
          "\x1b\x1b[", "\x1b #[", "\x1b\x07[", "\x1b]0;t\x1b["}) {
        // A fresh screen for each escape, so that parser state left by one cannot help or spoil
        // the next.
        vsf::TermScreen t;
        t.write(escape + params + "10;9h");
        // Split where a write ends, as output comes in pieces.
        t.write(escape);
        t.write(params);
        t.write("1m");
        // Resets the attributes and goes home before writing: "ok" lands at the top left only if
        // the parser has come out of the long sequence and obeys new ones.
        t.write("\x1b[0m\x1b[Hok");
        EXPECT_EQ(row_text(t.screen(), 0, 2), "ok") << escape.size();
    }
}

TEST(FilmImport, TheCastBuiltToCrashLibvtermImports) {
    const std::string cast = std::string(VSF_TESTS) +
                             "/../../../fuzz/corpus/cast_reader_fuzz/"
                             "escape_then_csi_past_sixteen_parameters.cast";
    const std::string film = tmp("hostile.vsf");
    const vsf_test::Run r = run_vsf("import " + cast + " " + film);
    // Stops here on failure, since the checks below need a film to read.
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<uint8_t> bytes = read_bytes(film);
    EXPECT_TRUE(vsf::check_film(bytes).sound());
    // Surviving the import is not enough: the text "ok" must have reached the film as well.
    EXPECT_NE(vsf::dump_film(bytes).text.find("\"ok\""), std::string::npos);
}

// A disk that takes 512 bytes of a file (RLIMIT_FSIZE: the writes fail as on
// a full disk): each output is refused by name, and nothing of it is left.
TEST(Outputs, AFullDiskLeavesNoFileAndSaysWhichFailed) {
    // A folder below the test's own, so that the small film and the captured messages, which go in
    // the parent, do not show up when its entries are listed.
    const std::string dir = vsf_test::test_dir() + "full/";
    std::filesystem::create_directories(dir);
    const std::string cast = dir + "in.cast";
    std::string events = "{\"version\": 2, \"width\": 80, \"height\": 25}\n";
    // Fifty lines over 25 rows and 8 colours; event 30, for example, writes "Zeile 30" in row 6
    // with colour 36. Later lines overwrite earlier ones, so the film gets far more than one
    // screen of records.
    for (int i = 0; i < 50; ++i)
        events += "[" + std::to_string(i) + ".5, \"o\", \"\\u001b[" + std::to_string(i % 25 + 1) +
                  ";1H\\u001b[3" + std::to_string(i % 8) + "mZeile " + std::to_string(i) +
                  " mit Text\"]\n";
    write_text(cast, events);
    // A film smaller than the room, whose pictures are not.
    const std::string film = tmp("small.vsf");
    std::string text;
    // Each row is two repeats of 40 cells in different colours: a few bytes in the film, but a
    // full 80 columns in every picture made from it.
    for (int row = 0; row < 25; ++row)
        text += "fwd text 0 " + std::to_string(row) + " " + "1E" +
                " \"{rep 40 'x'}{attr 4F}{rep 40 '" + std::to_string(row % 10) + "'}\"\n";
    write_text(film + ".txt", text + "both delay 4\n");
    ASSERT_EQ(run_vsf("make " + film + ".txt " + film).code, 0);
    // The film is made outside the limit, and its size is asserted so that growth in the format is
    // noticed here.
    ASSERT_LT(read_bytes(film).size(), 512u);
    const struct {
        std::string command, output;
    } cases[] = {
        {bin("vsf") + " import " + cast + " " + dir + "out.vsf", dir + "out.vsf"},
        {bin("vsf") + " export " + film + " " + dir + "out.gif", dir + "out.gif"},
        {bin("vsf") + " export " + film + " " + dir + "out.png", dir + "out.png"},
        {bin("vsf") + " export " + film + " " + dir + "out.cast", dir + "out.cast"},
        {bin("vsf") + " export " + film + " " + dir + "frames/", dir + "frames"},
        {bin("pcrun") + " --end " + dir + "end.txt -- vsplay", dir + "end.txt"},
        {bin("pcrun") + " --snapshot 0:" + dir + "at.png -- vsplay", dir + "at.png"},
    };
    for (const auto& c : cases) {
        const std::string out = tmp("full.out");
        const int code =
            vsf_test::run("sh -c \"trap '' XFSZ; ulimit -f 1; exec " + c.command + "\"", out);
        const std::vector<uint8_t> said = read_bytes(out);
        const std::string message(said.begin(), said.end());
        EXPECT_NE(code, 0) << c.command;
        EXPECT_NE(message.find("cannot write " + c.output), std::string::npos) << c.command << "\n"
                                                                               << message;
        // Only the input may remain. The folder is shared by all cases, so a leftover would fail
        // the later ones too; a frames folder left empty counts as well.
        EXPECT_EQ(entries(dir), std::vector<std::string>{"in.cast"}) << c.command;
    }
}

TEST(Messages, NamesReachStandardErrorWithTheirControlsEscaped) {
    const std::string dir = vsf_test::test_dir();
    // The name holds a sequence that sets the window title and one that clears the screen; the
    // expected form spells each control byte as \x and two upper-case hex digits.
    const std::string name = "\x1b]0;besetzt\x07\x1b[2J", shown = "\\x1B]0;besetzt\\x07\\x1B[2J";
    // Single quotes keep the shell from acting on the semicolon and brackets in the name.
    const std::string quoted = "'" + dir + name + "'";
    const struct {
        std::string command, says;
    } cases[] = {
        {bin("vsf") + " check " + quoted, "vsf: cannot read " + dir + shown},
        {bin("vsf") + " import " + quoted + " x.vsf", "vsf: cannot read " + dir + shown},
        {bin("vsf") + " make " + quoted + " x.vsf", "vsf: cannot read " + dir + shown},
        {bin("pcxmake") + " convert " + quoted + ".png x.pcx",
         "pcxmake: cannot read " + dir + shown},
        {bin("pcrun") + " --end '" + dir + "no/" + name + ".txt' -- vsplay",
         "pcrun: cannot write " + dir + "no/" + shown},
        {bin("pcrun") + " --end " + quoted + " -- vsplay", "pcrun: --end: \"" + dir + shown},
    };
    for (const auto& c : cases) {
        const std::string out = tmp("names.out");
        vsf_test::run(c.command, out);
        const std::vector<uint8_t> said = read_bytes(out);
        const std::string message(said.begin(), said.end());
        // Searched for as a part of the output, so an ending such as .png after the name need not
        // be spelled out in the table.
        EXPECT_NE(message.find(c.says), std::string::npos) << c.command << "\n" << message;
        // Looks for the raw ESC and BEL bytes in the whole output, not just in the expected line.
        EXPECT_EQ(message.find_first_of("\x1b\x07"), std::string::npos) << c.command;
    }
}

} // namespace
