/*
 * Tests the pcrun command line at two levels. The first tests call the parser directly and look at
 * the options or the error text it returns; a small machine is built where a start time has to be
 * compared with the DOS clock. The later tests run the real binary through the shell and judge it
 * by exit code, error output and the files it leaves. There 2 stands for a usage error, 124 for a
 * run ended by a timeout or a key that cannot come, and 125 for a snapshot that cannot be written,
 * while other codes come from the program run.
 */
#include "apps/pcrun/options.h"

#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using pcrun::parse_options;

TEST(PcrunOptions, TakesEveryOptionAndThenTheProgramWithItsWords) {
    std::string dir = std::filesystem::path(::testing::TempDir()).string();
    auto r = parse_options({"--keys",     "a@5,Enter", "--keys=b", "--snapshot",
                            "100:s.txt",  "--end",     "e.png",    "--snapshot=0:z.cells",
                            "--timeout",  "3000",      "--beeps",  "b.log",
                            "--video",    "v.MKV",     "--drive",  "d=" + dir,
                            "--floppies", "2",         "--mono",   "--memory",
                            "256",        "--time",    "12:30:00", "--",
                            "WAEHLE",     "JN",        "-x",       "\xC3\xA4"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    // Repeated --keys options add up: two keys from the first list, one from the second.
    ASSERT_EQ(o.keys.size(), 3u);
    EXPECT_EQ(o.keys[0].at_ms, 5u);
    // A BIOS key word: scan code 30h in the high byte, the character b (62h) in the low one.
    EXPECT_EQ(o.keys[2].word, 0x3062);
    ASSERT_EQ(o.snapshots.size(), 3u);
    EXPECT_EQ(o.snapshots[0].at_ms, 100u);
    EXPECT_EQ(o.snapshots[0].path, "s.txt");
    // The --end picture shares the list with the timed ones, in command-line order. It has no time
    // at all, which differs from the time 0 of the entry after it.
    EXPECT_FALSE(o.snapshots[1].at_ms);
    EXPECT_EQ(o.snapshots[2].at_ms, 0u);
    EXPECT_EQ(o.timeout_ms, 3000u);
    EXPECT_EQ(o.beeps_path, "b.log");
    EXPECT_EQ(o.video_path, "v.MKV");
    // The drive letter was given in lower case and is stored in upper case.
    ASSERT_EQ(o.config.drives.count('D'), 1u);
    EXPECT_EQ(std::filesystem::path(o.config.drives.at('D')), std::filesystem::absolute(dir));
    EXPECT_EQ(o.config.floppies, 2);
    EXPECT_TRUE(o.config.mono);
    EXPECT_EQ(o.config.memory_kb, 256u);
    // The program name is matched without regard to case and kept in lower case.
    EXPECT_EQ(o.program, "waehle");
    // The program's words reach it in code page 437; its options are its own.
    EXPECT_EQ(o.config.args, (std::vector<std::string>{"JN", "-x", "\x84"}));
}

// The largest values still accepted; the table of bad command lines further down holds the first
// ones beyond several of these limits.
TEST(PcrunOptions, NumbersUpToTheirLimits) {
    auto r = parse_options({"--timeout", "999999999999999", "--snapshot", "999999999999999:x.txt",
                            "--keys", "a@999999999999999", "--floppies", "0", "--memory", "640",
                            "--time", "23:59:59.99", "waehle"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.timeout_ms, 999'999'999'999'999u);
    EXPECT_EQ(r.options.snapshots[0].at_ms, 999'999'999'999'999u);
    EXPECT_EQ(r.options.keys[0].at_ms, 999'999'999'999'999u);
    EXPECT_EQ(r.options.config.floppies, 0);
    EXPECT_EQ(r.options.config.memory_kb, 640u);
}

TEST(PcrunOptions, DefaultsRepeatRunsExactly) {
    auto r = parse_options({"waehle"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.config.start_ticks, 0u);
    EXPECT_FALSE(r.options.timeout_ms);
    EXPECT_TRUE(r.options.config.args.empty());
    // Help is accepted without a program name, which is otherwise an error.
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

// Starts a new machine at the given tick and returns its DOS time as hundredths since midnight:
// 12:34:56.78 gives ((12 * 60 + 34) * 60 + 56) * 100 + 78 = 4529678.
uint32_t dos_hundredths(uint32_t start_ticks) {
    host::HeadlessHost h;
    pc::MachineConfig cfg;
    cfg.start_ticks = start_ticks;
    pc::Machine m(h, cfg);
    auto t = m.dos.time_of_day();
    return ((uint32_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

TEST(PcrunOptions, TimeOfDayIsTheFirstTickDosShowsItAt) {
    struct Case {
        const char* text;
        uint32_t hundredths;
    };
    const Case cases[] = {{"00:00:01", 100},
                          {"01:00:00", 360000},
                          {"12:34:56.78", 4529678},
                          {"23:59:59.90", 8639990}};
    // Midnight stands outside the loop because tick 0 has no tick before it to compare with.
    EXPECT_EQ(pcrun::parse_time_of_day("00:00:00"), 0u);
    // No tick of the day shows the last hundredths; the day's last tick stands in.
    EXPECT_EQ(pcrun::parse_time_of_day("23:59:59.99"), 0x1800B0u - 1);
    // A tick is 5 or 6 hundredths long, so the clock may skip the exact time asked for. The right
    // tick is therefore pinned from both sides: it shows the time or later, and the tick before it
    // still shows less.
    for (const auto& c : cases) {
        auto ticks = pcrun::parse_time_of_day(c.text);
        ASSERT_TRUE(ticks) << c.text;
        EXPECT_GE(dos_hundredths(*ticks), c.hundredths) << c.text;
        EXPECT_LT(dos_hundredths(*ticks - 1), c.hundredths) << c.text;
    }
    // Every field needs two digits, the fraction included, and the seconds may not be left out.
    for (const char* bad : {"24:00:00", "12:60:00", "1:00:00", "12:00:00.5", "12:00", "ab:cd:ef"})
        EXPECT_FALSE(pcrun::parse_time_of_day(bad)) << bad;
}

TEST(PcrunOptions, BadCommandLinesSayWhatIsWrong) {
    struct Bad {
        std::vector<std::string> args;
        const char* error_part;
    };
    // The expected texts are parts of the messages. The floppies value 18446744073709551617 is
    // 2^64 + 1: a 64-bit number that wrapped round would become 1 and pass as valid. In "a,,b" the
    // empty key is reported as key 2, so keys count from 1.
    const Bad cases[] = {
        {{}, "no program given (waehle"},
        {{"--mono"}, "no program given"},
        {{"--", "nosuch"}, "unknown program \"nosuch\""},
        {{"--frobnicate", "waehle"}, "unknown option --frobnicate"},
        {{"--keys"}, "--keys needs a value"},
        {{"--keys", "a,,b", "waehle"}, "--keys: key 2"},
        {{"--snapshot", "x.txt", "waehle"}, "MS:FILE"},
        {{"--snapshot", "10:x.bmp", "waehle"}, "does not end in .txt, .cells, .png or .ans"},
        {{"--end", "x", "waehle"}, "does not end in"},
        {{"--video", "x.avi", "waehle"}, "--video: \"x.avi\" does not end in .mp4, .webm or .mkv"},
        {{"--timeout", "soon", "waehle"}, "--timeout wants milliseconds"},
        {{"--floppies", "5", "waehle"}, "--floppies wants 0 to 4"},
        {{"--memory", "641", "waehle"}, "--memory wants 0 to 640"},
        {{"--drive", "C:/tmp", "waehle"}, "--drive wants X=DIR"},
        {{"--drive", "D=/no/such/folder", "waehle"}, "is not a folder"},
        {{"--time", "25:00:00", "waehle"}, "--time wants"},
        {{"--mono=yes", "waehle"}, "--mono takes no value"},
        {{"waehle", "\xE2\x82\xAC"}, "argument 1: \"\xE2\x82\xAC\" is not in code page 437"},
        // Each number at its limit and one past it.
        {{"--timeout", "1000000000000000", "waehle"}, "0 to 999999999999999"},
        {{"--timeout", "-1", "waehle"}, "--timeout wants milliseconds"},
        {{"--snapshot", "1000000000000000:x.txt", "waehle"}, "MS 0 to 999999999999999"},
        {{"--keys", "a@1000000000000000", "waehle"}, "0 to 999999999999999"},
        {{"--floppies", "18446744073709551617", "waehle"}, "--floppies wants 0 to 4"},
        {{"--memory", "-1", "waehle"}, "--memory wants 0 to 640"},
        {{"--time", "23:59:60", "waehle"}, "--time wants"},
    };
    for (const auto& c : cases) {
        auto r = parse_options(c.args);
        EXPECT_FALSE(r.ok) << c.error_part;
        EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
    }
}

// The binary itself, run in `dir` when one is given.
int run_pcrun(const std::string& args, std::string& err, const std::string& dir = {}) {
    // The folder that holds the binary; without the variable, the current folder is used.
    const char* bin = std::getenv("PROJECT_BIN");
    // One file per test: CTest runs the tests of this binary side by side.
    std::string errfile = ::testing::TempDir() + "pcrun_err_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // The path is made absolute here because the cd put in front below would make a relative one
    // point elsewhere. Standard output is dropped and standard error goes to the file.
    std::string cmd = std::filesystem::absolute(bin ? bin : ".").string() + "/pcrun " + args +
                      " >/dev/null 2>" + errfile;
    if (!dir.empty()) cmd = "cd '" + dir + "' && " + cmd;
    int status = std::system(cmd.c_str());
    // Callers reuse one string for several runs, so text from the run before must go.
    err.clear();
    if (FILE* f = std::fopen(errfile.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, f)) err.append(buf, n);
        std::fclose(f);
    }
    // A run that did not exit by itself, such as one killed by a signal, gives -1, which no exit
    // code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PcrunBinary, UsageErrorsExitWith2AndTellWhy) {
    std::string err;
    EXPECT_EQ(run_pcrun("--timeout x -- waehle", err), 2);
    EXPECT_NE(err.find("pcrun: --timeout wants milliseconds"), std::string::npos) << err;
    EXPECT_EQ(run_pcrun("-- nosuch", err), 2);
    EXPECT_NE(err.find("unknown program"), std::string::npos) << err;
    EXPECT_EQ(run_pcrun("--help", err), 0);
    // Help is no error: nothing may appear on standard error.
    EXPECT_EQ(err, "");
}

// The program cannot get its snapshot written, so the run reports 125 and names the path.
TEST(PcrunBinary, UnwritableSnapshotFailsTheRun) {
    std::string err;
    EXPECT_EQ(run_pcrun("--end /no/such/folder/end.txt -- waehle", err), 125);
    EXPECT_NE(err.find("/no/such/folder/end.txt"), std::string::npos) << err;
}

TEST(PcrunBinary, AKeyWaitedForInVainEndsTheRunAtOnce) {
    // waehle waits for a key; the list has none left, and no clock runs.
    std::string err;
    // Three ways to run out of keys: none given, one that does not answer the prompt, and a
    // timeout so far off that waiting for it would hang the test.
    for (const char* args :
         {"-- waehle JN", "--keys x -- waehle JN", "--timeout 999999999999999 -- waehle JN"}) {
        EXPECT_EQ(run_pcrun(args, err), 124) << args;
        EXPECT_EQ(err, "pcrun: the program waits for a key, and --keys has none left\n") << args;
    }
    // The counterpart: an accepted answer makes waehle return its position, so N in JN gives 2. A
    // usage error has the same code, and the empty error text checked next tells them apart.
    EXPECT_EQ(run_pcrun("--keys n -- waehle JN", err), 2) << "N is the second answer";
    EXPECT_EQ(err, "");
}

// The rows of a text snapshot up to its last one with text, blanks at the
// end of each row taken off.
std::vector<std::string> screen_rows(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> rows;
    std::string row;
    // Reads at most the 25 rows of the screen. For a blank row find_last_not_of returns npos, and
    // npos + 1 is 0, which leaves an empty string.
    for (int i = 0; i < 25 && std::getline(in, row); ++i)
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

TEST(PcrunBinary, AKeyWaitedForInVainEndsTheWholeBatchRun) {
    // Every batch file writes LATER.TXT after the prompt that waits in vain.
    const std::string main_bat = "@ECHO OFF\r\n"
                                 "ECHO Weiter? [J/N]\r\n"
                                 "WAEHLE JN\r\n"
                                 "ECHO later > LATER.TXT\r\n"
                                 "ECHO danach\r\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* options;
        const char* prompt; // the end screen's last row with text
        // False where a key is still to come and the timeout ends the run instead; the exit code
        // is 124 either way, but no message is expected.
        bool in_vain;
    };
    // The wait happens at different depths: in the first batch file, in a called one, in one run
    // by a nested STAPEL, and in one that replaced its caller. Ending just the innermost level
    // would let an outer file go on to its ECHO lines.
    const Case cases[] = {
        {"WAEHLE in the batch file", {{"MAIN.BAT", main_bat}}, "", "Weiter? [J/N]", true},
        {"PAUSE in a CALLed batch file, after an answered prompt",
         {{"MAIN.BAT", "@ECHO OFF\r\nWAEHLE JN\r\nECHO beantwortet\r\nCALL UNTER.BAT\r\n"
                       "ECHO later > LATER.TXT\r\nECHO danach\r\n"},
          {"UNTER.BAT", "ECHO in UNTER\r\nPAUSE\r\nECHO later > LATER.TXT\r\n"}},
         "--keys j",
         "Zum Weitermachen eine Taste dr\xC3\xBC"
         "cken . . .",
         true},
        {"WAEHLE in a batch file that a batch file's STAPEL runs",
         {{"MAIN.BAT", "@ECHO OFF\r\nSTAPEL ZWEI.BAT\r\nECHO later > LATER.TXT\r\n"},
          {"ZWEI.BAT", main_bat}},
         "",
         "Weiter? [J/N]",
         true},
        {"WAEHLE in a batch file chained to",
         {{"MAIN.BAT", "ZWEI\r\n"}, {"ZWEI.BAT", main_bat}},
         "",
         "Weiter? [J/N]",
         true},
        {"the timeout before a key to come",
         {{"MAIN.BAT", main_bat}},
         "--timeout 1000 --keys j@5000",
         "Weiter? [J/N]",
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::filesystem::path dir =
            std::filesystem::path(::testing::TempDir()) / ("pcrun_batch_" + std::to_string(n++));
        // A LATER.TXT left by an earlier test run would make the last check fail, so each case
        // starts with an empty folder of its own.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& [name, text] : c.files)
            std::ofstream(dir / name, std::ios::binary) << text;
        std::string err;
        // The run takes place inside the case's folder, so MAIN.BAT, end.txt and a possible
        // LATER.TXT all lie there.
        EXPECT_EQ(run_pcrun(std::string(c.options) + " --end end.txt -- stapel MAIN.BAT", err,
                            dir.string()),
                  124)
            << c.what;
        EXPECT_EQ(err,
                  c.in_vain ? "pcrun: the program waits for a key, and --keys has none left\n" : "")
            << c.what;
        std::vector<std::string> rows = screen_rows((dir / "end.txt").string());
        // Stops the test here when the snapshot is absent or blank, as back() needs at least one
        // row.
        ASSERT_FALSE(rows.empty()) << c.what;
        // The prompt must be the last text on the screen; "danach" below it would mean that the
        // batch file went on.
        EXPECT_EQ(rows.back(), c.prompt) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "LATER.TXT")) << c.what;
    }
}

TEST(PcrunBinary, TimeJumpsToTheNextEventHoweverFarItIs) {
    // A key a thousand years on: the run takes one jump, not a tick at a time
    // (stepping through 5.7e11 ticks would not end in CTest's time).
    std::string err;
    // 31536000000000 ms are 1000 years of 365 days. The key j then arrives and is the first
    // answer, hence exit code 1.
    EXPECT_EQ(run_pcrun("--keys j@31536000000000 -- waehle JN", err), 1);
    EXPECT_EQ(err, "");
    // The other way round, the timeout comes first. A key is still listed after it, so the run
    // ends with 124 and without the message about missing keys.
    EXPECT_EQ(run_pcrun("--timeout 31536000000000 --keys j@999999999999999 -- waehle JN", err),
              124);
    EXPECT_EQ(err, "");
}

} // namespace
