#include "player/core/play.h"

#include "host/headless/headless_host.h"
#include "player/core/con.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using player::play_state;
using player::PlayState;

constexpr int kWaiting = -1; // play_keys still polling (paused) when the test stopped it

struct State {
    int16_t direction, speed;
};

// One key (none for 0) handed to play_keys in `from`: its result and the
// state after it.
struct Outcome {
    int result;
    State state;
    bool key_seen;
};

// `body` as a program on a console, the engine's state fresh, given up after
// half a second.
int with_console(const std::function<void(pc::Machine&)>& body) {
    host::HeadlessHost host;
    host.set_timeout_ms(500);
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    pc::Machine m(host, cfg);
    return m.run(body);
}

Outcome press(State from, uint16_t key) {
    Outcome out{kWaiting, {}, false};
    const int code = with_console([&](pc::Machine& m) {
        // The state as the keys left it, also when the wait for one is
        // given up.
        struct Keep {
            pc::Machine& m;
            Outcome& out;
            ~Keep() {
                out.state = {play_state(m).direction, play_state(m).speed_step};
                out.key_seen = play_state(m).key_seen;
            }
        } keep{m, out};
        play_state(m).direction = from.direction;
        play_state(m).speed_step = from.speed;
        if (key) m.keyboard.push(key);
        out.result = player::play_keys(m);
    });
    EXPECT_EQ(code, out.result == kWaiting ? host::HeadlessHost::kTimeoutCode : 0);
    return out;
}

struct Cell {
    int result;
    State state;
};

const uint16_t kKeys[] = {
    pc::keys::kEsc,          pc::keys::kF10,          pc::keys::kEnter,        pc::keys::kSpace,
    pc::keys::for_char('+'), pc::keys::for_char('-'), pc::keys::for_char('x'), 0};
const char* const kKeyNames[] = {"Esc", "F10", "Enter", "blank", "+", "-", "x", "no key"};

const State kStates[] = {{1, 0}, {1, 2}, {1, 4}, {-1, 0}, {-1, 3}, {0, 0}};

// Rows: the keys above; columns: the states above.
const Cell kTable[8][6] = {
    // Esc and F10: stop, nothing else changes.
    {{0, {1, 0}}, {0, {1, 2}}, {0, {1, 4}}, {0, {-1, 0}}, {0, {-1, 3}}, {0, {0, 0}}},
    {{0, {1, 0}}, {0, {1, 2}}, {0, {1, 4}}, {0, {-1, 0}}, {0, {-1, 3}}, {0, {0, 0}}},
    // Enter: forward at speed step 0.
    {{1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}},
    // blank: pause (and keep polling), or resume forward.
    {{kWaiting, {0, 0}},
     {kWaiting, {0, 0}},
     {kWaiting, {0, 0}},
     {kWaiting, {0, 0}},
     {kWaiting, {0, 0}},
     {1, {1, 0}}},
    // "+": faster forward, at most 4; forward at 0 from backward or paused.
    {{1, {1, 1}}, {1, {1, 3}}, {1, {1, 4}}, {1, {1, 0}}, {1, {1, 0}}, {1, {1, 0}}},
    // "-": backward from speed 0, forward at 0 from a higher speed; faster
    // backward; backward at 0 when paused.
    {{1, {-1, 0}}, {1, {1, 0}}, {1, {1, 0}}, {1, {-1, 1}}, {1, {-1, 4}}, {1, {-1, 0}}},
    // Any other key, or none: no change; paused stays paused.
    {{1, {1, 0}}, {1, {1, 2}}, {1, {1, 4}}, {1, {-1, 0}}, {1, {-1, 3}}, {kWaiting, {0, 0}}},
    {{1, {1, 0}}, {1, {1, 2}}, {1, {1, 4}}, {1, {-1, 0}}, {1, {-1, 3}}, {kWaiting, {0, 0}}},
};

TEST(PlayKeys, EveryKeyInEveryState) {
    for (int k = 0; k < 8; k++) {
        for (int s = 0; s < 6; s++) {
            const State from = kStates[s];
            SCOPED_TRACE(std::string(kKeyNames[k]) + " with direction " +
                         std::to_string(from.direction) + ", speed step " +
                         std::to_string(from.speed));
            const Outcome o = press(from, kKeys[k]);
            const Cell& want = kTable[k][s];
            EXPECT_EQ(o.result, want.result);
            EXPECT_EQ(o.state.direction, want.state.direction);
            EXPECT_EQ(o.state.speed, want.state.speed);
            EXPECT_EQ(o.key_seen, kKeys[k] != 0);
        }
    }
}

TEST(PlayKeys, PlusFourTimesReachesTheTopSpeed) {
    with_console([](pc::Machine& m) {
        for (int i = 1; i <= 5; i++) {
            m.keyboard.push(pc::keys::for_char('+'));
            EXPECT_EQ(player::play_keys(m), 1);
            EXPECT_EQ(play_state(m).speed_step, std::min(i, 4));
            EXPECT_EQ(play_state(m).direction, 1);
        }
    });
}

TEST(PlayKeys, PausedKeysWithoutMeaningAreTakenAndIgnored) {
    with_console([](pc::Machine& m) {
        play_state(m).direction = 0;
        for (char c : std::string("xq1")) m.keyboard.push(pc::keys::for_char(uint8_t(c)));
        m.keyboard.push(pc::keys::for_char('-'));
        EXPECT_EQ(player::play_keys(m), 1);
        EXPECT_EQ(play_state(m).direction, -1);
        EXPECT_TRUE(m.keyboard.empty());
    });
}

} // namespace
