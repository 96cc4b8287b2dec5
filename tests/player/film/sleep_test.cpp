#include "player/core/con.h"
#include "player/core/play.h"

#include "pc/timing.h"
#include "tests/player/film/film_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using film_test::film;
using film_test::Frame;

// The film player's host, sleeping as the machine asks, or waking at every
// tick as a machine that knew nothing of what its program waits for would.
class WakeCountingHost : public test_support::ScreenLog {
  public:
    WakeCountingHost(bool tick_by_tick, const std::string& key_list)
        : ScreenLog(film_test::keys(key_list)), tick_by_tick_(tick_by_tick) {
        set_timeout_ms(film_test::kTimeoutMs);
    }
    int waits = 0;
    pc::Machine* machine = nullptr;
    std::vector<uint32_t> bios_ticks; // the BIOS count at each screen kept

    void wait(uint64_t deadline_us, bool keys_waiting) override {
        ++waits;
        if (tick_by_tick_) deadline_us = std::min(deadline_us, machine->next_tick_us());
        ScreenLog::wait(deadline_us, keys_waiting);
    }
    void present(pc::Machine& m) override {
        size_t before = shown.size();
        ScreenLog::present(m);
        if (shown.size() != before) bios_ticks.push_back(m.mem.read32(pc::FarPtr{0x40, 0x6C}));
    }

  private:
    bool tick_by_tick_;
};

struct FilmRun {
    std::vector<Frame> frames;
    std::vector<uint32_t> bios_ticks;
    uint32_t clock_at_end = 0, bios_at_end = 0;
    uint64_t end_us = 0;
    int waits = 0;
};

// The film played with the keys given, then the clocks as the program reads
// them once the film is over.
FilmRun play(const std::vector<uint8_t>& bytes, const std::string& key_list, bool tick_by_tick) {
    film_test::FilmDir dir;
    dir.write("film.vsf", bytes);
    WakeCountingHost host(tick_by_tick, key_list);
    pc::Machine m(host, film_test::config(dir, {}));
    host.machine = &m;
    FilmRun r;
    m.run([&](pc::Machine& m) {
        player::player_start_up(m);
        player::play_film(m, film_test::kFilmName);
        r.clock_at_end = player::clock_ms(m);
        r.bios_at_end = m.mem.read32(pc::FarPtr{0x40, 0x6C});
    });
    r.frames = host.shown;
    r.bios_ticks = host.bios_ticks;
    r.end_us = host.now_us();
    r.waits = host.waits;
    return r;
}

void expect_same(const FilmRun& slept, const FilmRun& stepped) {
    ASSERT_EQ(slept.frames.size(), stepped.frames.size());
    for (size_t i = 0; i < slept.frames.size(); ++i) {
        EXPECT_EQ(slept.frames[i].ms, stepped.frames[i].ms) << "screen " << i;
        EXPECT_EQ(slept.frames[i].cells, stepped.frames[i].cells) << "screen " << i;
    }
    EXPECT_EQ(slept.bios_ticks, stepped.bios_ticks);
    EXPECT_EQ(slept.clock_at_end, stepped.clock_at_end);
    EXPECT_EQ(slept.bios_at_end, stepped.bios_at_end);
    EXPECT_EQ(slept.end_us, stepped.end_us);
}

const char* const kFilm = "fwd text 0 0 07 \"A\"\nboth delay 20\nfwd text 0 0 07 \"B\"\n"
                          "both delay 100\nfwd text 0 0 07 \"C\"\nboth delay 0\n"
                          "fwd text 0 0 07 \"D\"\nboth delay 3\nfwd text 0 0 07 \"E\"\n";

TEST(SleepWhileWaiting, ScreensAndClocksAreThoseOfATickByTickRun) {
    struct Case {
        const char* keys;
    } cases[] = {
        {""},                       // delays, a pause point ended by the script's key
        {"Space@300,Space@600000"}, // paused for ten minutes
        {"Space@2000,+@4000,Space@700000,x@800000"}, // a pause point waited at for long
    };
    for (const auto& c : cases) {
        std::string keys = c.keys;
        if (keys.empty()) keys = "Space@90000";
        FilmRun slept = play(film(kFilm), keys, false);
        FilmRun stepped = play(film(kFilm), keys, true);
        SCOPED_TRACE(keys);
        expect_same(slept, stepped);
        EXPECT_GT(stepped.waits, int(stepped.end_us / 60'000)) << "a wait each tick";
        EXPECT_LT(slept.waits, 60) << "a wait each delay and key, not each tick";
    }
}

TEST(SleepWhileWaiting, ADelayEndsAtTheTickItIsDueAt) {
    // 20 x 64 ms = 1280 ms: the 24th tick after the start (at 1318 ms) is the
    // first at which the kernel's clock has gained 1280 ms.
    FilmRun r =
        play(film("fwd text 0 0 07 \"A\"\nboth delay 20\nfwd text 0 0 07 \"B\"\n"), "", false);
    ASSERT_GE(r.frames.size(), 2u);
    const Frame* b = nullptr;
    for (const Frame& f : r.frames)
        if (!b && f.row(0) == "B") b = &f;
    ASSERT_NE(b, nullptr);
    uint64_t a_ms = r.frames[0].ms;
    uint64_t a_tick = pc::timing::ticks_by_us(a_ms * 1000);
    EXPECT_EQ(b->ms, pc::timing::tick_time_us(a_tick + 24) / 1000 + 0) << "from " << a_ms;
}

} // namespace
