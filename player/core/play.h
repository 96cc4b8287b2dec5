#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"
#include "player/core/film_reader.h"

#include <cstdint>
#include <functional>

namespace player {

struct PlayState {
    int16_t direction = 1;  // +1 forward, -1 backward, 0 paused
    int16_t speed_step = 0; // 0 to 4: a delay lasts 1 / 2^speed_step of its time
    // 1: the next reader step moves on; 0: it reads the current record again
    // (a delay not yet over).
    int16_t advance = 1;
    uint32_t time_base = 0;     // clock_ms at which the last delay ended on the schedule
    bool key_seen = false;      // any key: the next delay passes at once
    bool backward_seen = false; // a backward-only record was skipped going forward
};

// The engine in one run: its state, its reader and the record the reader
// stands on.
struct PlayEngine {
    PlayState state;
    FilmReader reader;
    pc::FarPtr current;
};

// The engine's state and its reader.
PlayState& play_state(pc::Machine& m);
FilmReader& play_reader(pc::Machine& m);

constexpr uint16_t PLAY_HALF_SIZE = 8192;
constexpr uint8_t PLAY_START_SHAPE = 0x67;
constexpr uint32_t PLAY_FINAL_PAUSE_MS = 1000;

// How a film is played. Real or virtual time is the host's: a terminal or a
// window plays it as it happens, the headless host in virtual time.
struct PlayOptions {
    int16_t speed_step = 0; // -S1 to -S5 as 0 to 4
    // From the screen the film's end leaves back to its first record, as the
    // viewer's "-" plays it there: the film is first walked to its end with
    // every delay passed over, before `started`.
    bool backward = false;
    // Called as the first record is about to play, and after the closing
    // pause, before the screen is cleared.
    std::function<void()> started, finished;
};

// Plays the completed film name to its end or until the viewer stops it,
// then pauses a second and clears the screen. Errors end the program.
void play_film(pc::Machine& m, const CountedString& name, const PlayOptions& o = {});
// One keyboard poll (and, while paused, the wait for a key that goes on);
// 0 when the viewer stopped the film.
int play_keys(pc::Machine& m);
// Records up to and including one delay record; 0 when the film has ended in
// its direction or was stopped at a pause point.
int play_step(pc::Machine& m);
// 1, and the time base moved on by the nominal delay, when the delay of
// (high x 256 + low) x 64 ms, halved `speed_step` times, is over.
int delay_due(pc::Machine& m, uint8_t low, uint8_t high, int16_t speed_step);
// Waits at a pause point; 0 for stop, 1 to go on.
int pause_wait(pc::Machine& m, int16_t& direction, int16_t& speed_step);

} // namespace player
