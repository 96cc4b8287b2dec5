/*
 * Runs the film player as a whole program inside an emulated PC with scripted keys, and checks its
 * exit code, screen, beeps and interrupt vectors. Two functions are tested on their own first: the
 * one that splits the command line and the one that completes a film name. The other tests go
 * through a fixture that gives each run a scratch directory as its current directory and compares
 * the vectors before and after. A missing film is often used on purpose, because its error window
 * makes the player stop and wait for a key at a known point.
 */
#include "pc/keyboard.h"
#include "player/core/play.h"
#include "player/core/vsplay.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

TEST(CommandLine, SplitsAtBlanksAndTabsKeepingQuotedStretches) {
    struct Case {
        std::string tail;
        std::vector<std::string> words;
    };
    // The program's name is always the first word. Quotes join blanks into a word and are dropped,
    // even in the middle of one, and an empty pair still makes an empty word.
    for (const Case& c : std::vector<Case>{
             {"", {"VSPLAY"}},
             {" DEMO -S2", {"VSPLAY", "DEMO", "-S2"}},
             {"\tDEMO\t\t-s5  ", {"VSPLAY", "DEMO", "-s5"}},
             {" \"my film\" -S1", {"VSPLAY", "my film", "-S1"}},
             {" a\"b c\"d", {"VSPLAY", "ab cd"}},
             {" \"\" x", {"VSPLAY", "", "x"}},
             {" C:\\FILME\\DEMO", {"VSPLAY", "C:\\FILME\\DEMO"}},
         }) {
        std::vector<uint8_t> tail(c.tail.begin(), c.tail.end());
        EXPECT_EQ(split_command_line(tail), c.words) << c.tail;
    }
}

TEST(CommandLine, FilmNamesGetTheFilmExtension) {
    struct Case {
        std::string in, out;
    };
    // Names come out in capitals with backslashes, the base name is cut to eight characters and an
    // extension already there is replaced. The dots of a parent directory must not be taken for an
    // extension.
    for (const Case& c : std::vector<Case>{
             {"DEMO", "DEMO.VSF"},
             {"DEMO.TXT", "DEMO.VSF"},
             {"demo.txt", "DEMO.VSF"},
             {"DEMO.", "DEMO.VSF"},
             {"c:/filme/verylongname", "C:\\FILME\\VERYLONG.VSF"},
             {"..\\X.TXT", "..\\X.VSF"},
             {"A:DEMO", "A:DEMO.VSF"},
         }) {
        // The name is completed in place, within a string of limited capacity.
        CountedString name(VSPLAY_NAME_MAX, c.in);
        complete_film_name(name);
        EXPECT_EQ(name.str(), c.out) << c.in;
    }
}

// A run of vsplay in a directory of its own, with the vectors compared
// around it.
struct Vsplay : ::testing::Test {
    fs::path dir, old_cwd;

    void SetUp() override {
        // The current directory belongs to the whole process, so it is saved here and restored in
        // TearDown before the scratch directory is deleted. The process id keeps test processes
        // running side by side apart.
        old_cwd = fs::current_path();
        dir = fs::temp_directory_path() / ("vsplay_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }

    // Starts from the rig's usual configuration and replaces the arguments; the program's name is
    // not among them.
    static pc::MachineConfig args(std::vector<std::string> words) {
        pc::MachineConfig cfg = Rig::config();
        cfg.args = std::move(words);
        return cfg;
    }

    // Runs the player to its end and returns its exit code. Whatever way it ended, all 256
    // interrupt vectors must be back as they were, so each test that calls this also checks that
    // no handler is left behind.
    int run(Rig& r) {
        auto before = r.m.vectors.snapshot();
        uint16_t free_before = r.m.dos_memory.largest_free();
        int code = r.m.run(vsplay_main);
        auto after = r.m.vectors.snapshot();
        for (int n = 0; n < 256; ++n) EXPECT_EQ(after[n], before[n]) << "INT " << std::hex << n;
        (void)free_before;
        return code;
    }

    // A film of one text record and one delay of 64 ms.
    void write_film(const fs::path& path, const std::string& text) {
        std::vector<uint8_t> f;
        // A record is its payload between two copies of its length, each 16 bits with the low byte
        // first. HALLO with its four leading bytes is 9 long, so it is stored as 09 00, the
        // payload, 09 00.
        auto record = [&](std::vector<uint8_t> payload) {
            uint16_t n = uint16_t(payload.size());
            f.push_back(uint8_t(n));
            f.push_back(uint8_t(n >> 8));
            f.insert(f.end(), payload.begin(), payload.end());
            f.push_back(uint8_t(n));
            f.push_back(uint8_t(n >> 8));
        };
        std::vector<uint8_t> t = {0, 0, 0, 0x1E};
        t.insert(t.end(), text.begin(), text.end());
        record(t);
        record({1, 1, 0});
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a player opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    }
};

TEST_F(Vsplay, BadCommandLinesShowTheUsageAtTheCursorAndEndWithNine) {
    // No film, a third word, an option before the film, a missing digit, digits outside 1 to 5 and
    // a wrong option sign or letter are all refused.
    for (const auto& words : std::vector<std::vector<std::string>>{
             {},
             {"DEMO", "-S2", "X"},
             {"-S2", "DEMO"},
             {"DEMO", "-S"},
             {"DEMO", "-S0"},
             {"DEMO", "-S6"},
             {"DEMO", "/S3"},
             {"DEMO", "S3"},
             {"DEMO", "-X3"},
         }) {
        std::string line;
        for (const auto& w : words) line += " " + w;
        Rig r(args(words));
        // Puts a typed prompt line on the screen first, since the usage text has to follow at the
        // cursor and not at the top. The row numbers below count from that line.
        for (char c : "C:\\>vsplay" + line + "\r\n") r.m.video.teletype(uint8_t(c));
        EXPECT_EQ(run(r), 9) << line;
        EXPECT_EQ(r.row(0), "C:\\>vsplay" + line);
        EXPECT_EQ(r.row(1), "");
        EXPECT_EQ(r.row(2), std::string(58, '-'));
        EXPECT_EQ(r.row(3), "VELOSKOP Wiedergabe -");
        EXPECT_EQ(r.ch(22, 3), ' ');
        for (int y = 4; y <= 8; ++y) EXPECT_EQ(r.row(y), "") << y;
        EXPECT_EQ(r.row(9), "Aufruf .: VSPLAY <Film-Datei> (-S<Geschwindigkeit>)");
        EXPECT_EQ(r.row(10), "");
        EXPECT_EQ(r.row(11), "            <Geschwindigkeit>  =  1...5");
        EXPECT_EQ(r.row(12), "");
        EXPECT_EQ(r.cursor().col, 0);
        EXPECT_EQ(r.cursor().row, 13);
        EXPECT_FALSE(r.m.video.screen_taken()) << "written as a line console";
    }
}

TEST_F(Vsplay, TheSpeedOptionGivesTheStartingSpeedStep) {
    struct Case {
        std::string option;
        int16_t step;
    };
    // Speeds 1 to 5 become steps 0 to 4, no option means step 0, and letters after the digit are
    // ignored.
    for (const Case& c : std::vector<Case>{{"", 0}, {"-s5", 4}, {"-S1", 0}, {"-S3XYZ", 2}}) {
        std::vector<std::string> words = {"DEMO"};
        if (!c.option.empty()) words.push_back(c.option);
        Rig r(args(words), typed({pc::keys::for_char('a')}));
        // No case expects 99, so the test also fails if the player never gets as far as waiting.
        int16_t seen = 99;
        // The film is missing, so the player waits in its error window, and the state can be read
        // there while the program is still running. The key a then ends it with 1.
        r.host.at_wait = [&](pc::Machine& m) { seen = play_state(m).speed_step; };
        EXPECT_EQ(run(r), 1) << "DEMO.VSF is not there";
        EXPECT_EQ(seen, c.step) << c.option;
    }
}

TEST_F(Vsplay, AFilmThatCannotBeOpenedIsReportedInTheErrorWindow) {
    struct Case {
        std::string name, message;
    };
    // A name without a drive is reported with C:. The text is in the PC's code page, where \x81 is
    // a u with two dots and \xB3 below is the vertical line of the frame.
    for (const Case& c : std::vector<Case>{
             {"DEMO", "Fehler: Datei C:DEMO.VSF nicht gefunden"},
             {"B:DEMO", "Fehler: Ung\x81ltiges Laufwerk B:"},
             {"A:DEMO", "Fehler: Laufwerk A: nicht bereit"},
             {"c:/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/demo",
              "Fehler: Dateiname fehlerhaft"},
         }) {
        Rig r(args({c.name}));
        // The first five keys must leave the window standing; the last one closes it. Six waits
        // and a single beep show that no key was skipped and that the window did not sound again.
        std::vector<uint16_t> keys = {pc::keys::kEsc,          pc::keys::kF10,
                                      pc::keys::for_char('b'), pc::keys::for_char('I'),
                                      pc::keys::for_char('w'), pc::keys::for_char('a')};
        r.host.add_keys(typed(keys));
        // Fills the screen beforehand, so that the blank row 0 checked below really shows a
        // clearing.
        r.pattern();
        EXPECT_EQ(run(r), 1) << c.name;
        EXPECT_EQ(r.host.keys_left(), 0u);
        ASSERT_EQ(r.host.waited.size(), keys.size()) << "one wait for each key";
        for (const auto& screen : r.host.waited) {
            std::string text = screen.row(12);
            EXPECT_NE(text.find(c.message + "  \xB3"), std::string::npos) << text;
            EXPECT_EQ(screen.row(0), "") << "the screen was cleared";
        }
        ASSERT_EQ(r.host.beeps().size(), 1u);
        EXPECT_NEAR(r.host.beeps()[0].hz, 1760, 3);
        // More than 274627 and at most 329552 microseconds: a length counted off in six ticks
        // falls between five and six periods, because it begins somewhere inside a tick.
        EXPECT_GT(r.host.beeps()[0].length_us, pc::Machine::tick_time_us(5));
        EXPECT_LE(r.host.beeps()[0].length_us, pc::Machine::tick_time_us(6));
    }
}

TEST_F(Vsplay, AFilmPlaysAndTheScreenIsClearedAfterIt) {
    write_film(dir / "demo.vsf", "HALLO");
    // The extension given is replaced, and the capital name DEMO.VSF still finds the lower-case
    // file.
    Rig r(args({"demo.txt"}));
    r.host.add_snapshot(30, (dir / "shot.png").string());
    EXPECT_EQ(run(r), 0);
    // The film holds a single delay of 64 ms, so nearly all of this second has to come from the
    // pause.
    EXPECT_GE(r.m.now_us(), 1000000u) << "the pause after the film";
    EXPECT_EQ(r.row(0), "");
    EXPECT_EQ(r.cursor().col, 0);
    EXPECT_EQ(r.cursor().row, 0);
    EXPECT_TRUE(r.host.errors().empty());
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
}

TEST_F(Vsplay, AFifoAsTheFilmIsRefusedAsAccessDenied) {
    // Opened as a file it would block for ever, raw mode on and no key heard.
    ASSERT_EQ(::mkfifo((dir / "pipe.vsf").c_str(), 0600), 0);
    Rig r(args({"PIPE"}));
    r.host.add_keys(typed({pc::keys::for_char('a')}));
    EXPECT_EQ(run(r), 1);
    // Must be asserted before waited[0] is used; if the player never waited there would be no
    // screen to look at.
    ASSERT_FALSE(r.host.waited.empty());
    EXPECT_NE(r.host.waited[0].row(12).find("Fehler: Zugriff verweigert"), std::string::npos)
        << r.host.waited[0].row(12);
}

TEST_F(Vsplay, LongNamesAreReachedByTheirAliasNotByTheCutName) {
    write_film(dir / "filme" / "verylongname.vsf", "X");
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"d:/filme/verylo~1", 0}, {"d:/filme/verylongname", 1}};
    // The alias already fits eight characters and reaches the film as VERYLO~1.VSF. The long name
    // is cut to VERYLONG.VSF, which names no file, and the key is there for the error window that
    // follows.
    for (const auto& c : cases) {
        pc::MachineConfig cfg = args({c.word});
        cfg.drives['D'] = dir.string();
        Rig r(cfg);
        r.host.add_keys(typed({pc::keys::for_char('a')}));
        EXPECT_EQ(run(r), c.code) << c.word << ": the player cuts it to D:\\FILME\\VERYLONG.VSF";
    }
}

TEST_F(Vsplay, EveryOtherWayOutGivesTheVectorsBack) {
    {
        // No key is scripted, so the error window waits until the host's limit of 3000 ms ends the
        // run. The vectors are compared by run even then.
        Rig r(args({"DEMO"}));
        r.host.set_timeout_ms(3000);
        EXPECT_EQ(run(r), host::HeadlessHost::kTimeoutCode) << "the host ended the run";
    }
    // The film is missing: the error window waits for a key, and A ends
    // the player with 1.
    for (bool break_on : {false, true}) {
        SCOPED_TRACE(break_on ? "BREAK ON" : "BREAK OFF");
        Rig r(args({"DEMO"}));
        r.m.dos.set_break_checking(break_on);
        r.host.add_keys({{host::ScriptKey::Kind::CtrlBreak, 0, std::nullopt}});
        // Needed with break checking off, where Ctrl-Break does not end the program and the window
        // goes on waiting for an answer.
        r.host.add_keys(typed({pc::keys::for_char('a')}));
        if (break_on) {
            EXPECT_EQ(run(r), 0) << "Ctrl-Break ends the program at its next DOS call";
        } else {
            EXPECT_EQ(run(r), 1) << "the window passed over the key 256 Ctrl-Break left";
            EXPECT_EQ(r.host.keys_left(), 0u);
            EXPECT_TRUE(r.m.dos.break_pending()) << "left for the batch interpreter";
        }
    }
}

} // namespace
