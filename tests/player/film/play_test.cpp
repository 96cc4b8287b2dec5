#include "player/core/play.h"

#include "player/core/con.h"

#include "tests/player/film/film_rig.h"
#include "tests/tools/vsf/vsf_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using film_test::film;
using film_test::Frame;
using film_test::Play;

// One timer tick of the PC, in whole milliseconds rounded up. The film's
// clock moves only at ticks, so a time on screen is that of a tick: a delay
// measured from the picture before it lasts its length to within one tick,
// and what follows a key comes within a tick of it.
constexpr int64_t kTick = 55;
constexpr int64_t kFinalPause = 1000;

// `at` is `want` to within the tick at which the clock passed it.
void expect_tick_of(int64_t at, int64_t want) {
    EXPECT_GE(at, want - 2);
    EXPECT_LT(at, want + kTick);
}
// `at` follows from a time base the clock took up to a tick late or early.
void expect_near(int64_t at, int64_t want) {
    EXPECT_GE(at, want - kTick);
    EXPECT_LT(at, want + 2 * kTick);
}

// When row y first read `text` (from column 0), or -1.
int64_t shown_at(const Play& p, int y, const std::string& text) {
    const Frame* f = p.host.first_with(0, y, text);
    return f && f->row(y) == text ? int64_t(f->ms) : -1;
}

// The last screen before the final clearing.
const Frame& before_clearing(const Play& p) {
    const auto& frames = p.host.shown;
    EXPECT_GE(frames.size(), 2u);
    return frames[frames.size() - 2];
}

// The film ended at `film_end_ms`: a second's pause, then a cleared screen.
void expect_normal_end(Play& p, int64_t film_end_ms) {
    EXPECT_EQ(p.code, 0);
    const Frame& last = p.last();
    EXPECT_TRUE(last.blank());
    EXPECT_EQ(last.cursor.col, 0);
    EXPECT_EQ(last.cursor.row, 0);
    EXPECT_GE(int64_t(p.end_ms()), film_end_ms + kFinalPause);
    EXPECT_LT(int64_t(p.end_ms()), film_end_ms + kFinalPause + 2 * kTick);
    // The film's last screen stays through the pause.
    EXPECT_EQ(p.host.at(uint64_t(film_end_ms + kFinalPause - 1)).cells,
              p.host.at(uint64_t(film_end_ms)).cells);
}

TEST(Play, EmptyFilmEndsAfterTheFinalPause) {
    Play p({});
    expect_normal_end(p, 0);
    // Cleared screen and the underline cursor from the start.
    EXPECT_TRUE(p.host.shown.front().blank());
    EXPECT_EQ(p.host.shown.front().cursor.start, 6);
    EXPECT_EQ(p.host.shown.front().cursor.end, 7);
}

TEST(Play, FilmWithoutDelaysIsPaintedAtOnceThenPausesAndClears) {
    Play p(film("fwd text 0 0 07 \"Guten Tag\"\n"
                "fwd pos 40 12\n"
                "fwd shape 07\n"
                "fwd text 0 1 1E \"{rep 3 '\xe2\x94\x80'}\"\n"));
    const int64_t at = shown_at(p, 0, "Guten Tag");
    expect_tick_of(at, 0);
    const Frame& film_end = before_clearing(p);
    EXPECT_EQ(int64_t(film_end.ms), at);
    EXPECT_EQ(film_end.row(1), "\xc4\xc4\xc4");
    EXPECT_EQ(film_end.at(0, 1).attr, 0x1E);
    EXPECT_EQ(film_end.cursor.col, 40);
    EXPECT_EQ(film_end.cursor.row, 12);
    // The film's screen stays through the pause; the shape outlives the clearing.
    expect_normal_end(p, at);
    EXPECT_EQ(p.last().cursor.start, 0);
    EXPECT_EQ(p.last().cursor.end, 7);
}

TEST(Play, DelayOfSixteenAtEverySpeedOption) {
    const auto f = film("fwd text 0 0 07 \"A\"\nboth delay 16\nfwd text 0 0 07 \"B\"\n");
    for (int s = 0; s <= 5; s++) {
        const std::string option = s ? "-S" + std::to_string(s) : "";
        SCOPED_TRACE(option);
        Play p(f, "", option);
        const int64_t a = shown_at(p, 0, "A"), b = shown_at(p, 0, "B");
        expect_tick_of(b - a, 1024 >> (s ? s - 1 : 0));
        expect_normal_end(p, b);
    }
}

TEST(Play, PausePointWaitsForTheBlank) {
    const auto f = film("fwd text 0 0 07 \"A\"\nboth delay 0\nfwd text 0 0 07 \"B\"\n");
    Play p(f, "x@1000,Enter@2000,Space@5000");
    expect_tick_of(shown_at(p, 0, "B"), 5000);
    expect_normal_end(p, shown_at(p, 0, "B"));

    Play esc(f, "Esc@3000");
    EXPECT_EQ(shown_at(esc, 0, "B"), -1);
    expect_normal_end(esc, 3000);

    // "+" and "-" go on too, forward here: nothing backward was passed.
    Play minus(f, "-@3000");
    expect_tick_of(shown_at(minus, 0, "B"), 3000);
}

TEST(Play, KeyBeforeAPausePointPassesIt) {
    Play p(film("fwd text 0 0 07 \"A\"\nboth delay 0\nfwd text 0 0 07 \"B\"\n"), "x@0");
    expect_tick_of(shown_at(p, 0, "B"), 0);
    expect_normal_end(p, shown_at(p, 0, "B"));
}

// Ctrl-Break among them: the zero word it leaves is key 256, which has no
// task of its own.
TEST(Play, AnyKeyEndsTheRunningDelay) {
    for (const char* key : {"x@500", "Ctrl-Break@500"}) {
        SCOPED_TRACE(key);
        Play p(film("fwd text 0 0 07 \"A\"\nboth delay 100\nfwd text 0 0 07 \"B\"\n"
                    "both delay 16\nfwd text 0 0 07 \"C\"\n"),
               key);
        const int64_t b = shown_at(p, 0, "B");
        expect_tick_of(b, 500);
        // The schedule starts afresh at the key.
        expect_near(shown_at(p, 0, "C"), 500 + 1024);
        expect_normal_end(p, shown_at(p, 0, "C"));
    }
}

TEST(Play, ScheduleCatchesUpOnTicksThatCameLate) {
    // 16 delays of 64 ms: each ends at the first tick after its place on the
    // schedule, never later, so the film ends after 1024 ms, not 16 x 110.
    std::string text;
    for (int i = 1; i <= 16; i++)
        text += "fwd text 0 0 07 \"" + std::to_string(i) + "\"\nboth delay 1\n";
    text += "fwd text 0 0 07 \"end\"\n";
    Play p(film(text));
    const int64_t first = shown_at(p, 0, "1");
    for (int i = 2; i <= 16; i++) {
        SCOPED_TRACE(i);
        expect_tick_of(shown_at(p, 0, std::to_string(i)) - first, (i - 1) * 64);
    }
    expect_tick_of(shown_at(p, 0, "end") - first, 1024);
}

TEST(Play, BlankPausesAndResumesPassingTheDelay) {
    for (const char* keys :
         {"Space@1000,x@2000,Space@3000", "Space@1000,Ctrl-Break@2000,Space@3000"}) {
        SCOPED_TRACE(keys);
        Play p(film("fwd text 0 0 07 \"A\"\nboth delay 100\nfwd text 0 0 07 \"B\"\n"
                    "both delay 100\nfwd text 0 0 07 \"C\"\n"),
               keys);
        expect_tick_of(shown_at(p, 0, "B"), 3000);
        expect_near(shown_at(p, 0, "C"), 3000 + 6400);
    }
}

// Forward play skips the backward records and their delay 81h; "-" then
// plays them, the 81h delay included, and the film runs back to its start.
const char* const kTwoWayFilm = "fwd text 0 0 07 \"A\"\n"
                                "bwd text 0 1 07 \"back\"\n"
                                "bwd delay 16\n"
                                "fwd text 0 2 07 \"B\"\n"
                                "both delay 100\n"
                                "fwd text 0 3 07 \"C\"\n";

TEST(Play, BackwardDelayIsSkippedForwardAndPlayedBackward) {
    Play fwd(film(kTwoWayFilm));
    const int64_t b = shown_at(fwd, 2, "B");
    EXPECT_EQ(b, shown_at(fwd, 0, "A")); // no wait for the 81h delay
    EXPECT_EQ(shown_at(fwd, 1, "back"), -1);
    expect_tick_of(shown_at(fwd, 3, "C") - b, 6400);

    Play back(film(kTwoWayFilm), "-@1000");
    const int64_t at = shown_at(back, 1, "back");
    expect_near(at, 1000 + 1024);
    EXPECT_EQ(shown_at(back, 3, "C"), -1);
    expect_normal_end(back, at);
}

TEST(Play, BackwardIsRefusedUntilABackwardRecordWasPassed) {
    Play p(film("fwd text 0 0 07 \"A\"\nboth delay 16\nfwd text 0 0 07 \"B\"\n"
                "both delay 16\nfwd text 0 0 07 \"C\"\n"),
           "-@100");
    expect_tick_of(shown_at(p, 0, "B"), 100);
    const int64_t c = shown_at(p, 0, "C");
    expect_near(c, 100 + 1024);
    expect_normal_end(p, c);
}

TEST(Play, InvalidTypesEndAtOnceWhenPlayedAndDoNothingWhenSkipped) {
    for (const char* type : {"02", "05"}) {
        SCOPED_TRACE(type);
        Play p(film(std::string("fwd text 0 0 1E \"A\"\nraw ") + type +
                    " 10 00\nfwd text 0 0 07 \"B\"\n"));
        EXPECT_EQ(p.code, 1);
        // No message, no pause, no clearing: the screen as the film left it.
        EXPECT_EQ(p.last().row(0), "A");
        EXPECT_EQ(p.last().at(0, 0).attr, 0x1E);
        for (int y = 1; y < 25; y++) EXPECT_EQ(p.last().row(y), "") << y;
        EXPECT_LT(int64_t(p.end_ms()), kTick);

        Play skipped(film(std::string("fwd text 0 0 07 \"A\"\nraw 8") + type[1] +
                          " 10 00\nfwd text 0 0 07 \"B\"\n"));
        expect_tick_of(shown_at(skipped, 0, "B"), 0);
        expect_normal_end(skipped, shown_at(skipped, 0, "B"));
    }
    // Played backward.
    Play back(film("bwd text 0 1 07 \"b\"\nfwd text 0 0 07 \"A\"\nraw 82 00\nboth delay 100\n"),
              "-@500");
    EXPECT_EQ(back.code, 1);
    expect_tick_of(int64_t(back.end_ms()), 500);
    EXPECT_EQ(back.last().row(0), "A");
}

// The screen as the viewer sees it: the cells, the cursor's shape, and its
// place while it shows.
struct Picture {
    std::vector<uint8_t> cells;
    pc::CursorInfo cursor;
    bool operator==(const Picture& o) const {
        const bool shown = !(cursor.start & 0x20);
        return cells == o.cells && cursor.start == o.cursor.start && cursor.end == o.cursor.end &&
               (!shown || (cursor.col == o.cursor.col && cursor.row == o.cursor.row));
    }
};

Picture picture(pc::Machine& m) {
    const auto cells = m.video.text_cells();
    return {{cells.begin(), cells.begin() + 4000}, m.video.get_cursor(0)};
}

TEST(Play, DemoFilmPlayedBackwardShowsEachPictureOfItsWayForward) {
    std::ifstream in(DEMO_FILM_TEXT);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(text.empty());
    std::vector<Picture> forward, backward;
    Picture start, end;
    film_test::Program p(film(text), [&](pc::Machine& m) {
        player::PlayState& s = player::play_state(m);
        player::con_clear(m);
        player::con_cursor_shape(m, player::PLAY_START_SHAPE);
        player::con_goto(m, 0, 0);
        start = picture(m);
        ASSERT_EQ(player::film_open(m, player::play_reader(m), player::PLAY_HALF_SIZE,
                                    film_test::kFilmName),
                  0);
        s = player::PlayState{};
        // A key seen passes each delay and pause point at once.
        for (s.key_seen = true; player::play_step(m); s.key_seen = true)
            forward.push_back(picture(m));
        ASSERT_TRUE(s.backward_seen);
        s.direction = -1;
        for (s.key_seen = true; player::play_step(m); s.key_seen = true)
            backward.push_back(picture(m));
        end = picture(m);
    });
    EXPECT_EQ(p.code, 0);
    ASSERT_EQ(backward.size(), forward.size());
    for (size_t i = 0; i < forward.size(); i++)
        EXPECT_TRUE(backward[forward.size() - 1 - i] == forward[i]) << "at delay " << i;
    EXPECT_TRUE(end == start);
}

TEST(Play, RunningBackToTheFirstRecordEndsTheFilm) {
    Play p(film("bwd text 0 2 07 \"first\"\nfwd text 0 0 07 \"A\"\nboth delay 16\n"
                "bwd text 0 1 07 \"second\"\nfwd text 0 0 07 \"B\"\nboth delay 200\n"),
           "-@2000");
    expect_tick_of(shown_at(p, 1, "second"), 2000);
    const int64_t first = shown_at(p, 2, "first");
    expect_near(first, 2000 + 1024);
    expect_normal_end(p, first);
}

TEST(Play, EscAndF10Stop) {
    const auto f = film("fwd text 0 0 07 \"A\"\nboth delay 100\nfwd text 0 0 07 \"B\"\n");
    for (const char* key : {"Esc@700", "F10@700"}) {
        Play p(f, key);
        EXPECT_EQ(shown_at(p, 0, "B"), -1);
        expect_normal_end(p, 700);
    }
}

TEST(Play, FramingFaultsShowTheFormatErrorBox) {
    // Each fault film opens with a text and a delay of 16, then the fault.
    for (const char* name :
         {"trailer_mismatch.vsf", "past_end.vsf", "over_8192.vsf", "too_short.vsf",
          "escape_argument.vsf", "length_past_end.vsf", "no_type.vsf", "before_start.vsf"}) {
        SCOPED_TRACE(name);
        Play p(vsf_test::read_bytes(vsf_test::fixture(name)), "x@3000");
        EXPECT_EQ(p.code, 1);
        const Frame* box = p.host.first_with(23, 13, "Formatfehler in der Filmdatei");
        ASSERT_TRUE(box);
        if (std::string(name) != "before_start.vsf") {
            expect_tick_of(int64_t(box->ms) - shown_at(p, 5, std::string(10, ' ') + "AB*****CD"),
                           1024);
        }
        EXPECT_EQ(box->row(10).substr(23, 15), "KINETAR  Editor");
        EXPECT_EQ(box->row(16).substr(23, 32), "Weiter mit beliebiger Taste ... ");
        EXPECT_EQ(box->cursor.col, 56);
        EXPECT_EQ(box->cursor.row, 16);
        // Any key: the box goes, the screen is cleared, exit 1 at once.
        EXPECT_TRUE(p.last().blank());
        expect_tick_of(int64_t(p.last().ms), 3000);
    }
}

TEST(Play, MissingFilmShowsTheErrorWindowWithItsName) {
    film_test::FilmDir dir;
    test_support::ScreenLog host(film_test::keys("Esc,x,a"));
    host.set_timeout_ms(film_test::kTimeoutMs);
    pc::Machine m(host, film_test::config(dir, {"d:\\none.txt"}));
    EXPECT_EQ(m.run(vsplay_main), 1);
    // The file layer names the drive and the file: D: and NONE.VSF.
    const Frame* window = host.first_with(21, 12, "Fehler: Datei D:NONE.VSF nicht gefunden");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->row(0), ""); // cleared before the window opened
    EXPECT_EQ(window->row(14).substr(21), "<A>bbrechen " + std::string(29, ' ') + "\xb3");
    EXPECT_TRUE(host.shown.back().blank()); // the window closed, nothing else shown
}

} // namespace
