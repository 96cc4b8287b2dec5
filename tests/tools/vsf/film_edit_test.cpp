// vsf cut and vsf cat: the pieces, played by the player's engine in virtual
// time, show the screens of the films they came from, forward and backward.
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_edit.h"

#include <gtest/gtest.h>

#include "tests/tools/vsf/play_shots.h"
#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf::PcScreen;
using vsf_test::run_vsf;
using vsf_test::Shot;
using vsf_test::text_of;
using vsf_test::tmp;

constexpr uint64_t kUnitUs = 64000;

// A screen and the delay unit it was due in: the player shows it within a
// timer tick (55 ms) of its time, so within that unit.
struct Seen {
    uint64_t unit;
    PcScreen screen;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> play(const std::string& film, bool backward = false) {
    vsf_test::Collect c;
    const vsf::PlayResult r = vsf::play_headless(film, {.speed = 1, .backward = backward}, c);
    EXPECT_EQ(r.code, 0) << film << ": " << r.error;
    std::vector<Seen> out;
    for (const Shot& s : c.shots)
        if (out.empty() || out.back().screen != s.screen)
            out.push_back({s.t_us / kUnitUs, s.screen});
    return out;
}

std::vector<PcScreen> screens(const std::vector<Seen>& seen) {
    std::vector<PcScreen> out;
    for (const Seen& s : seen)
        if (out.empty() || out.back() != s.screen) out.push_back(s.screen);
    return out;
}

// Played backward, a film ends on the screen its first records leave; this
// screen stands only in the player's closing pause, so joined, the next
// film's backward play follows at once. Forward, each film's first screen
// stands for its first delay.
std::vector<PcScreen> but_last(std::vector<PcScreen> s) {
    s.pop_back();
    return s;
}

std::vector<PcScreen> joined(std::vector<PcScreen> a, const std::vector<PcScreen>& b) {
    for (const PcScreen& s : b)
        if (a.empty() || a.back() != s) a.push_back(s);
    return a;
}

// What the film shows from unit `from` to before `to`, with the units
// counted from `from`.
std::vector<Seen> window(const std::vector<Seen>& seen, uint64_t from, uint64_t to) {
    std::vector<Seen> out;
    for (const Seen& s : seen) {
        if (s.unit <= from)
            out.assign(1, {0, s.screen});
        else if (s.unit < to)
            out.push_back({s.unit - from, s.screen});
    }
    return out;
}

void expect_same(const std::vector<PcScreen>& got, const std::vector<PcScreen>& want,
                 const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(text_of(got[i]), text_of(want[i])) << what << ", screen " << i;
        EXPECT_EQ(got[i], want[i]) << what << ", screen " << i << " (attributes)";
    }
}

void expect_sound(const std::string& film) {
    const vsf_test::Run r = run_vsf("check " + film);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(": sound, "), std::string::npos) << r.out;
}

// The demo film from 1 to 3 s (units 16 to 47): forward the screens of
// that time at their times, backward the same in reverse, down to the screen
// at 1 s, which the demo draws at that very moment.
TEST(FilmEdit, ACutPlaysItsTimeOfTheFilmBothWays) {
    const std::string cut = tmp("CUT.VSF");
    ASSERT_EQ(run_vsf("cut " + std::string(DEMO_FILM) + " " + cut + " --from 1 --to 3").code, 0);
    expect_sound(cut);
    const std::vector<Seen> want = window(play(DEMO_FILM), 16, 47);
    ASSERT_GT(want.size(), 3u);
    const std::vector<Seen> fwd = play(cut);
    ASSERT_EQ(fwd.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(fwd[i].unit, want[i].unit) << "screen " << i;
        EXPECT_EQ(text_of(fwd[i].screen), text_of(want[i].screen)) << "screen " << i;
        EXPECT_EQ(fwd[i].screen, want[i].screen) << "screen " << i;
    }
    std::vector<PcScreen> back = screens(want);
    std::reverse(back.begin(), back.end());
    expect_same(screens(play(cut, true)), back, "backward");
}

// The demo's prompt moves the cursor without a backward record to put it
// back, so its own backward records stop short of the screen at the cut's
// start; the cut completes them.
TEST(FilmEdit, BackwardPlayOfACutEndsOnTheScreenAtItsStart) {
    const std::string cut = tmp("PROMPT.VSF");
    ASSERT_EQ(run_vsf("cut " + std::string(DEMO_FILM) + " " + cut + " --from 3.2 --to 4.5").code,
              0);
    expect_sound(cut);
    const std::vector<PcScreen> fwd = screens(play(cut));
    const std::vector<PcScreen> bwd = screens(play(cut, true));
    ASSERT_GT(fwd.size(), 2u);
    EXPECT_EQ(text_of(bwd.front()), text_of(fwd.back()));
    EXPECT_EQ(text_of(bwd.back()), text_of(fwd.front()));
    EXPECT_EQ(bwd.back(), fwd.front());
}

// Two cuts joined give the film again forward; a joined film plays backward
// through the second piece's backward play, then the first's.
TEST(FilmEdit, JoinedFilmsPlayOneAfterTheOtherBothWays) {
    const std::string a = tmp("A.VSF"), b = tmp("B.VSF"), ab = tmp("AB.VSF");
    ASSERT_EQ(run_vsf("cut " + std::string(DEMO_FILM) + " " + a + " --to 2").code, 0);
    ASSERT_EQ(run_vsf("cut --from 2 " + std::string(DEMO_FILM) + " " + b).code, 0);
    ASSERT_EQ(run_vsf("cat " + a + " " + b + " " + ab).code, 0);
    expect_sound(ab);
    const std::vector<Seen> demo = play(DEMO_FILM), whole = play(ab);
    ASSERT_EQ(whole.size(), demo.size());
    for (size_t i = 0; i < demo.size(); ++i) {
        EXPECT_EQ(whole[i].unit, demo[i].unit) << "screen " << i;
        EXPECT_EQ(whole[i].screen, demo[i].screen) << "screen " << i;
    }
    expect_same(screens(play(ab, true)),
                joined(but_last(screens(play(b, true))), screens(play(a, true))), "backward");

    // A piece whose start is not the empty screen, and one joined to itself.
    const std::string bab = tmp("BAB.VSF");
    ASSERT_EQ(run_vsf("cat " + b + " " + a + " " + b + " " + bab).code, 0);
    expect_sound(bab);
    expect_same(screens(play(bab)),
                joined(joined(screens(play(b)), screens(play(a))), screens(play(b))), "forward");
    expect_same(screens(play(bab, true)),
                joined(joined(but_last(screens(play(b, true))), but_last(screens(play(a, true)))),
                       screens(play(b, true))),
                "backward");
}

TEST(FilmEdit, CutsAndJoinsRefuseWhatTheyCannotDo) {
    const std::string out = tmp("OUT.VSF"), demo = DEMO_FILM;
    const struct {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"cut " + demo + " " + out + " --from 9", 2, "lies at or after the film's end"},
        {"cut " + demo + " " + out + " --from 2 --to 1", 2, "does not lie after its start"},
        {"cut " + demo + " " + out + " --from -1", 2, "--from wants seconds"},
        {"cut " + demo + " " + out + " --to", 2, "--to wants seconds"},
        {"cut " + demo + " " + out + " --at 1", 2, "unknown option --at"},
        {"cut " + demo, 2, "vsf cut FILM"},
        {"cut " + vsf_test::fixture("trailer_mismatch.vsf") + " " + out, 1, "trailer"},
        {"cat " + demo, 2, "vsf cat IN.VSF"},
        {"cat " + demo + " /nonexistent.vsf " + out, 2, "cannot read"},
        {"cat " + demo + " " + vsf_test::fixture("past_end.vsf") + " " + out, 1, "(vsf check)"},
    };
    for (const auto& c : cases) {
        std::remove(out.c_str());
        const vsf_test::Run r = run_vsf(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_FALSE(std::ifstream(out).good()) << c.args << ": no film is left behind";
    }
}

} // namespace
