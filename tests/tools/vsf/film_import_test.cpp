// vsf import and vsf rec from the command line.
#include "tools/vsf/cast_reader.h"
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf_test::read_bytes;
using vsf_test::run_vsf;

using vsf_test::bin;
using vsf_test::run;
using vsf_test::tmp;
using vsf_test::write_text;

// Gives the film's records as text, one per line, for the tests to search. A fault fails the test
// through EXPECT, since gtest's ASSERT macros cannot stand in a function that returns a value; the
// text is returned all the same.
std::string dump(const std::string& film) {
    const vsf::DumpResult d = vsf::dump_film(read_bytes(film));
    EXPECT_FALSE(d.fault);
    return d.text;
}

// The same session is written in each cast version and the films are compared byte for byte, so
// timing, colours and backward records must all agree.
TEST(FilmImport, VersionTwoAndThreeGiveTheSameFilm) {
    const std::string v2 = tmp("v2.cast"), v3 = tmp("v3.cast");
    // Version 2 times count from the start of the session: the box drawing comes at 0.75 s and the
    // marker at 0.8 s.
    write_text(v2, "{\"version\": 2, \"width\": 80, \"height\": 25}\n"
                   "[0.1, \"o\", \"\\u001b[33mgelb\\u001b[0m\\r\\n\"]\n"
                   "[0.5, \"i\", \"x\"]\n"
                   "[0.75, \"o\", \"\\u001b[3;5H\\u2554\\u2550\\u2557\"]\n"
                   "[0.8, \"m\", \"marker\"]\n");
    // Version 3 times are intervals since the event before. The input event draws nothing, but its
    // interval still counts: 0.1 + 0.4 + 0.25 = 0.75 s. Were it skipped with its event, the box
    // would come at 0.35 s. The comment and the blank line must not count as events.
    write_text(v3, "{\"version\": 3, \"term\": {\"cols\": 80, \"rows\": 25}}\n"
                   "# a comment\n"
                   "[0.1, \"o\", \"\\u001b[33mgelb\\u001b[0m\\r\\n\"]\n"
                   "\n"
                   "[0.4, \"i\", \"x\"]\n"
                   "[0.25, \"o\", \"\\u001b[3;5H\\u2554\\u2550\\u2557\"]\n"
                   "[0.05, \"m\", \"marker\"]\n");
    const std::string f1 = tmp("v1.vsf"), f2 = tmp("v2.vsf"), f3 = tmp("v3.vsf");
    ASSERT_EQ(run_vsf("import " + v2 + " " + f2).code, 0);
    ASSERT_EQ(run_vsf("import " + v3 + " " + f3).code, 0);
    EXPECT_EQ(read_bytes(f2), read_bytes(f3));
    // Version 1 over many lines, as asciinema wrote it, and on one line.
    const vsf_test::Run r1 = run_vsf("import " + vsf_test::fixture("v1.json") + " " + f1);
    ASSERT_EQ(r1.code, 0) << r1.out;
    EXPECT_EQ(read_bytes(f1), read_bytes(f2));
    const std::string flat = tmp("flat.json");
    // Version 1 has delays too, but only for output, so the 0.65 here spans what the input event
    // splits in the others. No marker follows, yet the film must still close with the same delay.
    write_text(flat, "{\"version\": 1, \"width\": 80, \"height\": 25, \"stdout\": "
                     "[[0.1, \"\\u001b[33mgelb\\u001b[0m\\r\\n\"], "
                     "[0.65, \"\\u001b[3;5H\\u2554\\u2550\\u2557\"]]}\n\n");
    ASSERT_EQ(run_vsf("import " + flat + " " + f1).code, 0);
    EXPECT_EQ(read_bytes(f1), read_bytes(f2));
    // Times fall into units of 64 ms: 0.1 s lies in unit 1 and 0.75 s in unit 11, hence delays of
    // 1 and 10. Positions are column, then row, from 0, so the cast's 3;5 becomes 4 2. Each
    // forward record has a backward one that restores what stood there: blanks for the text, the
    // old cursor place and shape.
    EXPECT_EQ(dump(f2), "both delay 1\n"
                        "fwd text 0 0 06 \"gelb\"\nbwd text 0 0 07 \"{rep 4 ' '}\"\n"
                        "fwd pos 0 1\nbwd pos 0 0\nfwd shape 07\nbwd shape 67\n"
                        "both delay 10\n"
                        "fwd text 4 2 07 \"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\"\n"
                        "bwd text 4 2 07 \"   \"\nfwd pos 7 2\nbwd pos 0 1\n"
                        "both delay 1\n");
}

TEST(FilmImport, TheCastsIdleLimitCutsPausesUnlessToldOtherwise) {
    const std::string cast = tmp("idle.cast");
    // The ten seconds between the two letters are far over either limit, so the delay found in the
    // film shows which limit was applied.
    write_text(cast, "{\"version\": 2, \"width\": 80, \"height\": 25, \"idle_time_limit\": 0.5}\n"
                     "[0, \"o\", \"a\"]\n[10, \"o\", \"b\"]\n");
    const std::string film = tmp("idle.vsf");
    ASSERT_EQ(run_vsf("import " + cast + " " + film).code, 0);
    // 0.5 s is 7.8 units, of which 7 whole ones are kept. The newline in the search text keeps a
    // delay such as 70 from matching.
    EXPECT_NE(dump(film).find("both delay 7\n"), std::string::npos) << dump(film); // 0.5 s
    // The option outranks the limit in the cast's header, here by allowing a longer pause: 2 s is
    // 31.25 units, so 31.
    ASSERT_EQ(run_vsf("import --max-pause 2 " + cast + " " + film).code, 0);
    EXPECT_NE(dump(film).find("both delay 31\n"), std::string::npos) << dump(film); // 2 s
}

TEST(FilmImport, BrokenCastsAreRefusedWithTheLineAndWhatIsWrong) {
    const std::string head = "{\"version\": 2, \"width\": 80, \"height\": 25}\n";
    const struct {
        const char* what;
        std::string cast;
        const char* says;
    } cases[] = {
        {"empty", "", ":1: empty"},
        {"header not JSON", "{\"version\": 2,\n", ":1: not JSON"},
        {"version 1 without events", "{\"version\": 1, \"width\": 80, \"height\": 25}\n",
         ":1: a version 1 asciicast without its \"stdout\" list"},
        {"version 4", "{\n  \"version\": 4\n}\n", ":1: an asciicast of version 4; vsf reads"},
        {"version 2.5", "{\"version\": 2.5}\n", "of version 2.5;"},
        {"v2 header on two lines", "{\"version\": 2,\n\"width\": 80, \"height\": 25}\n",
         "must be one line"},
        {"v1 broken on line 3", "{\n  \"version\": 1,\n  \"width\" 80\n}\n",
         ":3: not JSON: column 11: a colon expected"},
        {"v1 cut short", "{\n  \"version\": 1,\n  \"stdout\": [[0.5, \"a\"],\n",
         ":3: not JSON: column 25: the text ends"},
        {"v1 bad event",
         "{\"version\": 1, \"width\": 80, \"height\": 25,\n"
         "\"stdout\": [[0.5, \"a\"], [\"b\", 1]]}\n",
         ":1: stdout event 2: not [delay, \"text\"]"},
        {"v1 negative delay",
         "{\"version\": 1, \"width\": 80, \"height\": 25, "
         "\"stdout\": [[-1, \"a\"]]}\n",
         "stdout event 1: negative time"},
        {"text after a v1 cast",
         "{\"version\": 1, \"width\": 80, \"height\": 25, "
         "\"stdout\": []}\n[0, \"o\", \"a\"]\n",
         ":2: text after the version 1"},
        {"no size", "{\"version\": 2}\n", "width and height"},
        {"v3 without term", "{\"version\": 3}\n", "term.cols"},
        {"event not JSON", head + "[0.1, \"o\", \"a\"]\n[0.2, \"o\", \"b]\n", ":3: not JSON"},
        {"bad escape", head + "[0.1, \"o\", \"\\q\"]\n", ":2: not JSON"},
        {"event not an array", head + "{\"t\": 1}\n", ":2: an event is not"},
        {"short event", head + "[0.1, \"o\"]\n", ":2: an event is not"},
        {"negative time", head + "[-0.5, \"o\", \"a\"]\n", ":2: negative time"},
        {"time going back", head + "[2, \"o\", \"a\"]\n[1, \"o\", \"b\"]\n", ":3: time goes back"},
        {"v3 negative interval",
         "{\"version\": 3, \"term\": {\"cols\": 80, \"rows\": 25}}\n[1, \"o\", \"a\"]\n"
         "[-0.1, \"o\", \"b\"]\n",
         ":3: negative time"},
        {"bad resize", head + "[1, \"r\", \"wide\"]\n", "COLSxROWS"},
        {"nested too deeply", head + std::string(100, '[') + "\n", "nested too deeply"},
        {"a huge line", head + "[0.1, \"o\", \"" + std::string(5 << 20, 'x') + "\"]\n",
         ":2: line longer than 4 MB"},
    };
    const std::string cast = tmp("broken.cast"), film = tmp("broken.vsf");
    for (const auto& c : cases) {
        write_text(cast, c.cast);
        // All cases share one film path, so a film from an earlier run must go first, or the last
        // check of the loop would find it and blame this case.
        std::remove(film.c_str());
        const vsf_test::Run r = run_vsf("import " + cast + " " + film);
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_FALSE(std::ifstream(film).good()) << c.what << ": no film is left behind";
    }
    // A cast that cannot be read at all gives 2, as opposed to the 1 of a cast that was read and
    // found broken.
    EXPECT_EQ(run_vsf("import /nonexistent.cast " + film).code, 2);
}

// A real session recorded by asciinema, imported and played by vsplay,
// shows what asciinema's player shows in a terminal of the same size.
TEST(FilmImport, ARealSessionLooksAsAsciinemaPlaysIt) {
    const std::string cast = tmp("real.cast"), out = tmp("out.txt");
    // This text is put inside two levels of double quotes in a shell command, so it must hold no
    // double quote or dollar sign of its own. The doubled backslashes leave the escapes for printf
    // to turn into bytes.
    const std::string session =
        "printf '\\033[1;32mgrün\\033[0m \\033[7mreverse\\033[0m\\n'; ls -l / | head -12; "
        "sleep 0.2; printf '\\033[20;30H\\342\\224\\214\\342\\224\\200\\342\\224\\220 am Ende\\n'";
    ASSERT_EQ(run("asciinema rec --overwrite -q --cols 80 --rows 25 -c \"sh -c \\\"" + session +
                      "\\\"\" " + cast + " </dev/null",
                  out),
              0)
        << vsf_test::read_bytes(out).size();
    // The player is started in the test directory with the bare name REALIMP, so the film has to
    // lie there under that name with the extension VSF.
    const std::string dir = vsf_test::test_dir(), film = dir + "REALIMP.VSF";
    ASSERT_EQ(run_vsf("import " + cast + " " + film).code, 0);
    ASSERT_TRUE(vsf::check_film(read_bytes(film)).sound());

    // The film's length is the sum of its delays, 64 ms a unit: a line "both delay 7" adds 448.
    // The number starts at offset 11, just after the prefix.
    uint64_t ms = 0;
    std::istringstream dumped(dump(film));
    for (std::string l; std::getline(dumped, l);)
        if (l.rfind("both delay ", 0) == 0) ms += std::stoul(l.substr(11)) * 64;
    const std::string txt = tmp("pc.txt");
    // The snapshot is taken half a second after the film's last delay, which leaves the player
    // time to draw the final screen.
    ASSERT_EQ(run("cd " + dir + " && " + bin("pcrun") + " --snapshot " + std::to_string(ms + 500) +
                      ":" + txt + " -- vsplay REALIMP",
                  out),
              0);
    // The expected screen comes from asciinema's own playback, rendered by a separate script. None
    // of vsf's code takes part, so a mistake in the import cannot appear on both sides and cancel
    // out.
    const std::string played = tmp("played.out"), screen = tmp("screen.txt");
    ASSERT_EQ(run("asciinema play " + cast + " </dev/null", played), 0);
    ASSERT_EQ(
        run(std::string(PYTE_PYTHON) + " " + VSF_TESTS + "/cast_screen.py --raw " + played, screen),
        0);
    const auto pcb = vsf_test::read_bytes(txt);
    std::istringstream pc(std::string(pcb.begin(), pcb.end()));
    const auto pb = vsf_test::read_bytes(screen);
    std::istringstream py(std::string(pb.begin(), pb.end()));
    int row = 0;
    // The loop stops at the shorter of the two files, so matching rows alone prove little; the
    // count after it makes sure that both had all 26 lines.
    for (std::string a, b; row < 26 && std::getline(pc, a) && std::getline(py, b); ++row)
        EXPECT_EQ(a, b) << "row " << row;
    EXPECT_EQ(row, 26);
}

TEST(FilmRec, RecordsACommandWithoutATerminal) {
    const std::string film = tmp("rec.vsf"), out = tmp("out.txt");
    // The two octal escapes are the UTF-8 bytes of one letter, so the green word fills four cells
    // and the exclamation mark lands in column 4, in the default colour again after the reset.
    ASSERT_EQ(run(bin("vsf") + " rec --max-pause 0.2 " + film +
                      " -- sh -c 'printf \"\\033[32mgr\\303\\274n\\033[0m\"; sleep 1; printf !'"
                      " </dev/null",
                  out),
              0);
    ASSERT_TRUE(vsf::check_film(read_bytes(film)).sound());
    const std::string d = dump(film);
    EXPECT_NE(d.find("fwd text 0 0 02 \"gr\xC3\xBCn\""), std::string::npos) << d;
    EXPECT_NE(d.find("fwd text 4 0 07 \"!\""), std::string::npos) << d;
    // The second's pause cut to 0.2 s: at most four units between the two.
    const size_t a = d.find("gr\xC3\xBCn"), b = d.find("\"!\"");
    // Only delays between the two texts are summed, as the pause may be spread over several
    // records. The limit of 0.2 s is 3.1 units, so 2 to 4 leaves room for rounding, while the
    // uncut second would give about 15.
    uint64_t units = 0;
    std::istringstream in(d.substr(a, b - a));
    for (std::string l; std::getline(in, l);)
        if (l.rfind("both delay ", 0) == 0) units += std::stoul(l.substr(11));
    EXPECT_GE(units, 2u);
    EXPECT_LE(units, 4u);

    // Wrong use gives 2: no film named, a pause limit of zero, and a film path in a directory that
    // does not exist.
    const vsf_test::Run bad = run_vsf("rec");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(run_vsf("rec " + film + " --max-pause 0 -- true").code, 2);
    EXPECT_EQ(run_vsf("rec /nonexistent/dir/x.vsf -- true").code, 2);
}

} // namespace
