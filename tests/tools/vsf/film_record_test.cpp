// Films recorded from a terminal play in the player with the screens the
// terminal showed, forward at the times it showed them and backward to the
// empty screen.
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_playback.h"
#include "tools/vsf/film_recorder.h"
#include "tools/vsf/film_text.h"
#include "tools/vsf/pty_session.h"
#include "tools/vsf/term_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/tools/vsf/play_shots.h"
#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf::PcScreen;

using vsf_test::Collect;
using vsf_test::dump_text;
using vsf_test::Shot;
using vsf_test::text_of;

std::string write_film(const std::vector<uint8_t>& film, const std::string& name) {
    const std::string path = vsf_test::tmp(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(film.data()), std::streamsize(film.size()));
    return path;
}

// A recorder that keeps the screens it takes, with their film times.
struct Recording {
    vsf::FilmRecorder rec;
    std::vector<Shot> taken;
    std::vector<uint8_t> film;
    explicit Recording(vsf::FilmRecorder::Options o) : rec(std::move(o)) {
        rec.on_screen = [this](uint64_t units, const PcScreen& s) {
            taken.push_back({units * vsf::FilmRecorder::kUnitUs, s});
        };
    }
    void done(uint64_t end_us) {
        rec.finish(end_us);
        film = rec.take();
    }
};

// Played forward the film shows what the recorder took, one screen after
// the other, each within two timer ticks of its time; backward the same
// screens in reverse, down to the player's empty start screen.
void expect_plays_both_ways(const Recording& r, const std::string& name) {
    ASSERT_TRUE(vsf::check_film(r.film).sound());
    ASSERT_FALSE(r.taken.empty());
    const std::string path = write_film(r.film, name);

    Collect fwd;
    const vsf::PlayResult pf = vsf::play_headless(path, {}, fwd);
    ASSERT_EQ(pf.code, 0) << pf.error;
    // The player's first screen is the recording's first unless that came
    // later than the start: then the empty screen is shown first.
    std::vector<Shot> shown = fwd.shots;
    if (!shown.empty() && shown.front().screen == PcScreen{} &&
        r.taken.front().screen != PcScreen{})
        shown.erase(shown.begin());
    ASSERT_EQ(shown.size(), r.taken.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(text_of(shown[i].screen), text_of(r.taken[i].screen)) << "screen " << i;
        EXPECT_EQ(shown[i].screen, r.taken[i].screen) << "screen " << i << " (attributes)";
        EXPECT_GE(shown[i].t_us + 1000, r.taken[i].t_us) << "screen " << i;
        EXPECT_LE(shown[i].t_us, r.taken[i].t_us + 2 * 54926) << "screen " << i;
    }

    Collect bwd;
    const vsf::PlayResult pb = vsf::play_headless(path, {.speed = 1, .backward = true}, bwd);
    ASSERT_EQ(pb.code, 0) << pb.error;
    std::vector<PcScreen> expect;
    for (auto it = r.taken.rbegin(); it != r.taken.rend(); ++it) expect.push_back(it->screen);
    expect.push_back(PcScreen{});
    ASSERT_EQ(bwd.shots.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(text_of(bwd.shots[i].screen), text_of(expect[i])) << "backward screen " << i;
    EXPECT_EQ(bwd.shots.back().screen, PcScreen{});
}

TEST(FilmRecord, ScriptedOutputPlaysBothWays) {
    Recording r({});
    const struct {
        uint64_t ms;
        const char* bytes;
    } script[] = {
        {0, "\x1b[1;31mred\x1b[0m \x1b[42;30mgreen\x1b[0m \xe2\x94\x8f\xe2\x94\x81\xe2\x94\x93 "
            "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x80\x9cquoted\xe2\x80\x9d \xe4\xb8\xad!\r\n"},
        {10, "same step\r\n"},
        {300, "\x1b[10;20H\x1b[7mreverse\x1b[0m\x1b[38;5;208m orange\x1b[0m"},
        {650, "\x1b[?25l\x1b[20;1H\x1b[38;2;10;200;10m24-bit\x1b[0m"},
        {700, "\x1b[?1049h\x1b[H\x1b[2J\x1b[44m\x1b[2K full screen \x1b[K\x1b[25;70Hbottom"},
        {1900, "\x1b[4 q\x1b[?25h\x1b[5;5H"},
        {2400, "\x1b[0m\x1b[?1049l"},
        {2500, "\x1b[H\x1b[2J"},
    };
    for (const auto& s : script) r.rec.output(s.ms * 1000, s.bytes);
    r.done(2600000);
    expect_plays_both_ways(r, "scripted.vsf");
    // The cursor shapes the terminal took: block, hidden, underline.
    bool block = false, hidden = false, underline = false;
    for (const Shot& s : r.taken) {
        block |= s.screen.shape == 0x07;
        hidden |= s.screen.shape == 0xFF;
        underline |= s.screen.shape == 0x67;
    }
    EXPECT_TRUE(block && hidden && underline);
}

TEST(FilmRecord, LongPausesAreCutToTheLimit) {
    Recording r({200000, {}});
    r.rec.output(0, "a");
    r.rec.output(5000000, "b");
    r.rec.output(5100000, "c");
    r.done(9000000);
    ASSERT_EQ(r.taken.size(), 3u);
    EXPECT_EQ(r.taken[1].t_us, 3 * vsf::FilmRecorder::kUnitUs); // 200 ms, not 5 s
    EXPECT_EQ(r.taken[2].t_us, 4 * vsf::FilmRecorder::kUnitUs); // and 100 ms after that
}

TEST(FilmRecord, ASessionWithAFullScreenProgramPlaysBothWays) {
    const std::string file = vsf_test::tmp("vi_text.txt");
    std::ofstream(file) << "Zeile eins\nZeile zwei\n\tmit Tab\n";
    std::function<void(std::string_view)> to_command;
    Recording r({std::nullopt, [&](std::string_view b) {
                     if (to_command) to_command(b);
                 }});
    vsf::PtySession session;
    session.argv = {"sh", "-c",
                    "printf '\\033[1;33mgelb\\033[0m \\033[46mcyan\\033[0m\\n'; sleep 0.3; "
                    "printf '\\033[12;30HMitte\\033[3;3H*'; sleep 0.3; "
                    "vi -u NONE -i NONE -n -c redraw -c 'sleep 400m' -c 'qa!' " +
                        file + "; sleep 0.2; top -n 1; sleep 0.2; echo fertig"};
    session.output = [&](uint64_t t, std::string_view b) { r.rec.output(t, b); };
    const vsf::PtyResult p = vsf::run_pty(session, to_command);
    ASSERT_TRUE(p.started) << p.error;
    EXPECT_EQ(p.status, 0);
    r.done(p.end_us);
    // vi's screen was seen: its file's text with the tildes below; and top's.
    bool saw_vi = false, saw_top = false;
    for (const Shot& s : r.taken) {
        const std::string t = text_of(s.screen);
        saw_vi |= t.find("Zeile zwei") != std::string::npos && t.find("\n~") != std::string::npos;
        saw_top |= t.find("Tasks:") != std::string::npos;
    }
    EXPECT_TRUE(saw_vi);
    EXPECT_TRUE(saw_top);
    EXPECT_NE(text_of(r.taken.back().screen).find("fertig"), std::string::npos);
    expect_plays_both_ways(r, "session.vsf");
}

} // namespace

namespace {

// libvterm keeps 16 parameters of a control sequence; more must not reach
// it (they overran its array), also when a sequence comes in pieces.
TEST(TermScreen, ParametersPastTheSixteenthAreDropped) {
    auto sgr = [](int zeros) {
        std::string s = "\x1b[";
        for (int i = 0; i < zeros; ++i) s += "0;";
        return s + "31mx";
    };
    vsf::TermScreen t;
    t.write(sgr(15)); // red is the 16th parameter
    t.write("\x1b[0m\r\n");
    const std::string long_one = sgr(16) + "\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;10;9h";
    for (char c : long_one) t.write(std::string_view(&c, 1));
    t.write("\x1b[2;1Hok");
    const PcScreen s = t.screen();
    EXPECT_EQ(s.at(0, 0).ch, 'x');
    EXPECT_EQ(s.at(0, 0).attr, 0x04);
    EXPECT_EQ(s.at(0, 1).ch, 'o');
    EXPECT_EQ(s.at(0, 1).attr, 0x07); // the 17th parameter, red, was dropped
    EXPECT_EQ(s.at(1, 1).ch, 'k');
}

} // namespace

namespace {

// A repeat before anything was written has nothing to repeat (libvterm
// 0.1.4 would loop for ever on it); the screen stays empty.
TEST(TermScreen, ARepeatBeforeAnyCharacterRepeatsNothingVisible) {
    vsf::TermScreen t;
    t.write("\x1b[5b");
    EXPECT_EQ(t.screen().cells, PcScreen{}.cells);
    t.write("\x1b[Ha\x1b[3b");
    EXPECT_EQ(t.screen().at(3, 0).ch, 'a');
    EXPECT_EQ(t.screen().at(4, 0).ch, ' ');
}

// The film's text with each run of delays as one delay of their sum.
std::string with_delays_summed(const std::vector<uint8_t>& film) {
    std::istringstream in(vsf::dump_film(film).text);
    std::string out;
    uint64_t units = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("both delay ", 0) == 0) {
            units += std::stoul(l.substr(11));
            continue;
        }
        if (units) out += "both delay " + std::to_string(units) + "\n";
        units = 0;
        out += l + "\n";
    }
    return units ? out + "both delay " + std::to_string(units) + "\n" : out;
}

uint64_t delay_units(const std::vector<uint8_t>& film) {
    const std::string summed = with_delays_summed(film);
    std::istringstream in(summed);
    uint64_t units = 0;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("both delay ", 0) == 0) units += std::stoul(l.substr(11));
    return units;
}

// While the program is quiet, what it showed and the time it stood reach
// the film within a second, so that a recording cut off keeps it; played,
// the film is the one a recorder without those quiet times makes.
TEST(FilmRecord, QuietTimeIsWrittenWithinASecondAndChangesNothingPlayed) {
    const std::pair<uint64_t, const char*> script[] = {
        {0, "a"}, {100000, "b"}, {4000000, "c"}, {4050000, "d"}, {7000000, "e"}};
    for (const std::optional<uint64_t> limit : {std::optional<uint64_t>(), {300000}}) {
        SCOPED_TRACE(limit ? "pauses cut" : "pauses kept");
        Recording plain({limit, {}}), idled({limit, {}});
        std::vector<uint8_t> written;
        uint64_t t = 0;
        for (const auto& [at, bytes] : script) {
            for (; t < at; t += 50000) {
                idled.rec.idle(t);
                const std::vector<uint8_t> more = idled.rec.take();
                written.insert(written.end(), more.begin(), more.end());
                ASSERT_TRUE(vsf::check_film(written).sound());
                for (const auto& [shown, letter] : script) {
                    if (shown + 1000000 <= t) {
                        EXPECT_NE(
                            vsf::dump_film(written).text.find('"' + std::string(letter) + '"'),
                            std::string::npos)
                            << letter << " at " << t;
                    }
                }
                if (!limit) {
                    EXPECT_GE(delay_units(written) * 64000 + 1000000, t);
                }
            }
            plain.rec.output(at, bytes);
            idled.rec.output(at, bytes);
        }
        plain.done(8000000);
        idled.done(8000000);
        written.insert(written.end(), idled.film.begin(), idled.film.end());
        EXPECT_EQ(with_delays_summed(written), with_delays_summed(plain.film));
        ASSERT_EQ(idled.taken.size(), plain.taken.size());
        for (size_t i = 0; i < plain.taken.size(); ++i)
            EXPECT_EQ(idled.taken[i].t_us, plain.taken[i].t_us) << "screen " << i;
    }
}

// bin/vsf rec on a terminal of its own, as a user starts it.
class RecInATerminal {
  public:
    pid_t pid = -1;
    int master = -1;

    RecInATerminal(const std::string& film, const std::string& command) {
        struct winsize ws = {};
        ws.ws_row = 40;
        ws.ws_col = 100;
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            const std::string vsf = vsf_test::bin("vsf");
            execl(vsf.c_str(), "vsf", "rec", film.c_str(), "--", "sh", "-c", command.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~RecInATerminal() {
        hang_up();
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The terminal's window closes.
    void hang_up() {
        if (master >= 0) close(master);
        master = -1;
    }
    // What vsf shows is read, so that it never waits for the terminal.
    void read_screen() {
        char buf[4096];
        while (master >= 0 && read(master, buf, sizeof buf) > 0) {
        }
    }
    // vsf's wait status once it has ended, within ten seconds; -1 if not.
    int wait_end() {
        for (int i = 0; i < 1000; ++i) {
            read_screen();
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            usleep(10000);
        }
        return -1;
    }
};

bool until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

// Whether the process has ended (a zombie whose parent is gone counts).
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

bool holds_first_screens(const std::vector<uint8_t>& film) {
    const std::string d = dump_text(film);
    return d.find("\"erste\"") != std::string::npos && d.find("\"zweite\"") != std::string::npos;
}

// A recording ended by a signal keeps what was shown until then: TERM, HUP
// (here the terminal really closes) and INT end vsf rec with the film
// whole, and the recorded command is hung up with it; after KILL the film
// holds the first screens, and a tail torn as a power cut tears it is named
// by vsf check and cut by vsf repair.
TEST(FilmRec, ASignalLeavesAFilmOfTheScreensShownUntilThen) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        const std::string film = vsf_test::tmp(std::string(sigabbrev_np(sig)) + ".vsf");
        const std::string pid_file = vsf_test::tmp("command.pid");
        std::remove(pid_file.c_str());
        std::remove(film.c_str());
        RecInATerminal rec(film, "echo $$ >" + pid_file +
                                     "; echo erste; sleep 0.3; echo zweite; i=0; "
                                     "while :; do i=$((i+1)); echo zeile $i; sleep 0.2; done");
        ASSERT_GT(rec.pid, 0);
        // The second screen reaches the film while the command runs on.
        ASSERT_TRUE(until([&] {
            rec.read_screen();
            return holds_first_screens(vsf_test::read_bytes(film));
        }));
        pid_t command = 0;
        std::ifstream(pid_file) >> command;
        ASSERT_GT(command, 0);
        if (sig == SIGHUP)
            rec.hang_up();
        else
            kill(rec.pid, sig);
        const int status = rec.wait_end();
        ASSERT_NE(status, -1) << "vsf rec did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(until([&] { return ended(command); })) << "the command runs on";

        std::vector<uint8_t> bytes = vsf_test::read_bytes(film);
        ASSERT_TRUE(holds_first_screens(bytes)) << dump_text(bytes);
        if (sig == SIGKILL) {
            // A kill leaves the records written whole; a power cut also
            // takes the end of the last one.
            const auto check = vsf_test::run_vsf("check " + film);
            ASSERT_EQ(check.code, 0) << check.out;
            bytes.resize(bytes.size() - 3);
            std::ofstream(film, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            const auto torn = vsf_test::run_vsf("check " + film);
            EXPECT_EQ(torn.code, 1);
            EXPECT_NE(torn.out.find(": torn tail: sound up to offset "), std::string::npos)
                << torn.out;
            const auto repaired = vsf_test::run_vsf("repair " + film);
            EXPECT_EQ(repaired.code, 0) << repaired.out;
            EXPECT_NE(repaired.out.find("bytes of a torn tail cut off; sound"), std::string::npos)
                << repaired.out;
            bytes = vsf_test::read_bytes(film);
            ASSERT_TRUE(holds_first_screens(bytes)) << dump_text(bytes);
        }
        const vsf::CheckResult c = vsf::check_film(bytes);
        ASSERT_TRUE(c.sound()) << (c.forward ? vsf::fault_text(*c.forward) : "");

        // vsplay's engine plays it forward to a screen with both lines, and
        // backward from there to the empty screen.
        Collect fwd, bwd;
        ASSERT_EQ(vsf::play_headless(film, {}, fwd).code, 0);
        ASSERT_FALSE(fwd.shots.empty());
        const std::string last = text_of(fwd.shots.back().screen);
        EXPECT_EQ(last.rfind("erste ", 0), 0u) << last;
        EXPECT_EQ(last.find("\nzweite "), size_t(PcScreen::kCols)) << last;
        ASSERT_EQ(vsf::play_headless(film, {.speed = 1, .backward = true}, bwd).code, 0);
        ASSERT_FALSE(bwd.shots.empty());
        EXPECT_EQ(text_of(bwd.shots.front().screen), last);
        EXPECT_EQ(bwd.shots.back().screen, PcScreen{});
    }
}

} // namespace
