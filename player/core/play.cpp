#include "player/core/play.h"

#include "player/core/con.h"
#include "player/core/film_format.h"
#include "player/core/player_exit.h"
#include "player/core/player_state.h"
#include "player/core/render.h"
#include "player/services/err_win.h"
#include "player/services/file.h"
#include "player/services/task.h"

#include <algorithm>

namespace player {

namespace {

constexpr int16_t kMaxSpeedStep = 4;
constexpr uint16_t kBlank = ' ', kPlus = '+', kMinus = '-';

PlayEngine& engine(pc::Machine& m) {
    return player_state(m).play;
}

uint8_t field(pc::Machine& m, uint16_t offset) {
    return m.mem.read8(engine(m).current + offset);
}

int play_delay(pc::Machine& m) {
    PlayState& state = engine(m).state;
    if (state.key_seen) {
        state.time_base = clock_ms(m);
        state.advance = 1;
        state.key_seen = false;
        return 1;
    }
    const uint8_t low = field(m, film_field::kDelayLo), high = field(m, film_field::kDelayHi);
    if (low == 0 && high == 0) {
        state.advance = 1;
        if (!pause_wait(m, state.direction, state.speed_step)) return 0;
        state.time_base = clock_ms(m);
        return 1;
    }
    state.advance = int16_t(delay_due(m, low, high, state.speed_step));
    return 1;
}

enum class KeyEffect { Stop, Play, Wait };

// Space: a playing film pauses (at normal speed), a paused one plays on.
KeyEffect toggle_pause(PlayState& s) {
    if (s.direction == 0) {
        s.direction = 1;
        return KeyEffect::Play;
    }
    s.direction = 0;
    s.speed_step = 0;
    return KeyEffect::Wait;
}

// Plus and minus: a paused film starts in that direction at normal speed;
// the direction it plays in goes one speed step faster; the other direction
// first falls back to normal speed forward, and from there turns.
void steer(PlayState& s, int16_t towards) {
    if (s.direction == 0) {
        s.direction = towards;
        s.speed_step = 0;
    } else if (towards == s.direction) {
        s.speed_step = std::min<int16_t>(int16_t(s.speed_step + 1), kMaxSpeedStep);
    } else {
        s.direction = s.speed_step > 0 ? 1 : towards;
        s.speed_step = 0;
    }
}

// What key k (0 for none) does to the play: stop it, let it go on, or keep
// it waiting for the next key while it is paused.
KeyEffect apply_key(PlayState& s, uint16_t k) {
    if (k == KEY_ESC || k == KEY_F10) return KeyEffect::Stop;
    const uint8_t c = key_char(k);
    if (c == KEY_ENTER) {
        s.direction = 1;
        s.speed_step = 0;
        return KeyEffect::Play;
    }
    if (c == kBlank) return toggle_pause(s);
    if (c == kPlus || c == kMinus) {
        steer(s, c == kPlus ? 1 : -1);
        return KeyEffect::Play;
    }
    return s.direction == 0 ? KeyEffect::Wait : KeyEffect::Play;
}

} // namespace

PlayState& play_state(pc::Machine& m) {
    return engine(m).state;
}
FilmReader& play_reader(pc::Machine& m) {
    return engine(m).reader;
}

void play_film(pc::Machine& m, const CountedString& name, const PlayOptions& o) {
    PlayState& state = engine(m).state;
    state.speed_step = o.speed_step;
    con_clear(m);
    con_cursor_shape(m, PLAY_START_SHAPE);
    con_goto(m, 0, 0);
    if (const uint16_t code = film_open(m, engine(m).reader, PLAY_HALF_SIZE, name)) {
        // The file layer's info string (drive, "/", name) fills the
        // message's placeholders the way they are laid out: "C:DEMO.VSF",
        // "Laufwerk A:", "Laufwerk B:".
        err_win_show(m, code, file_info(m), CHOICE_ABORT_EXIT);
        player_exit(m, 1);
    }
    state.advance = 1;
    state.backward_seen = false;
    state.key_seen = false;
    state.direction = 1;
    if (o.backward) {
        do state.key_seen = true;
        while (play_step(m));
        state.direction = -1;
        state.advance = 1;
        state.key_seen = false;
    }
    state.time_base = clock_ms(m);
    if (o.started) o.started();
    while (play_keys(m) && play_step(m)) {
    }
    task_sleep(m, PLAY_FINAL_PAUSE_MS);
    if (o.finished) o.finished();
    line_clear_home(m);
}

int play_keys(pc::Machine& m) {
    PlayState& state = engine(m).state;
    for (;;) {
        // Paused, the film waits for a key alone.
        if (state.direction == 0) m.quiet_until(pc::Machine::kNever);
        const uint16_t k = key_poll(m);
        if (k != 0) state.key_seen = true;
        switch (apply_key(state, k)) {
        case KeyEffect::Stop:
            return 0;
        case KeyEffect::Play:
            return 1;
        case KeyEffect::Wait:
            break;
        }
    }
}

int play_step(pc::Machine& m) {
    PlayEngine& e = engine(m);
    PlayState& state = e.state;
    pc::FarPtr& current = e.current;
    if (state.direction == -1 && !state.backward_seen) {
        state.direction = 1;
        state.speed_step = 0;
    }
    for (;;) {
        if (!film_step(m, e.reader, state.direction * state.advance, current)) return 0;
        state.advance = 0;
        const uint8_t type = field(m, film_field::kType);
        if (type != REC_PLAIN_DELAY) {
            if (state.direction == 1 && (type & REC_BACKWARD)) {
                state.advance = 1;
                state.backward_seen = true;
            } else if (state.direction == -1 && !(type & REC_BACKWARD)) {
                state.advance = 1;
            }
            if (state.advance) continue;
        }
        switch (type & REC_TYPE_MASK) {
        case REC_TEXT: {
            const uint16_t length = m.mem.read16(current);
            render_text(m, field(m, film_field::kTextCol), field(m, film_field::kTextRow),
                        field(m, film_field::kTextAttr), current + film_field::kText,
                        uint16_t(length - 4));
            break;
        }
        case REC_CURSOR_POS:
            con_goto(m, field(m, film_field::kPosCol), field(m, film_field::kPosRow));
            break;
        case REC_CURSOR_SHAPE:
            con_cursor_shape(m, field(m, film_field::kShape));
            break;
        case REC_DELAY:
            return play_delay(m);
        default:
            player_exit(m, 1);
        }
        state.advance = 1;
    }
}

int delay_due(pc::Machine& m, uint8_t low, uint8_t high, int16_t speed_step) {
    const uint32_t d = ((uint32_t(high) << 8 | low) * 64) >> speed_step;
    // Measured as elapsed time, so that a schedule across the clock's wrap
    // after 49 days keeps its length.
    PlayState& state = engine(m).state;
    const uint32_t elapsed = clock_ms(m) - state.time_base;
    if (elapsed >= d) {
        state.time_base += d;
        return 1;
    }
    clock_wait_hint(m, d - elapsed);
    return 0;
}

int pause_wait(pc::Machine& m, int16_t& direction, int16_t& speed_step) {
    for (;;) {
        const uint16_t k = key_read(m);
        if (k == KEY_ESC || k == KEY_F10) return 0;
        if (k == kBlank) return 1;
        if (k == kPlus || k == kMinus) {
            speed_step = 0;
            direction = k == kPlus ? 1 : -1;
            return 1;
        }
    }
}

} // namespace player
