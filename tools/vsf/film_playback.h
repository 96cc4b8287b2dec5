#pragma once
#include "pc/machine.h"
#include "tools/vsf/film_source.h"
#include "tools/vsf/pc_screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vsf {

// Where the screens of a played film go: each new screen with the time it
// appears, measured from the start of play, then the end.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // `m` shows the new screen while the call lasts.
    virtual void frame(uint64_t t_us, pc::Machine& m) = 0;
    virtual void end(uint64_t t_us) = 0;
    // What went wrong writing, empty when nothing did.
    virtual std::string error() const = 0;
};

// The PC's text screen as a film describes it; the cursor's scan lines
// as a shape byte (FFh when hidden).
PcScreen pc_screen_of(pc::Machine& m);

struct PlayOptions {
    int speed = 1; // -S1 to -S5
    bool backward = false;
};

struct PlayResult {
    int code = 0; // 0 done, 1 the film cannot be played, 2 it cannot be read
    std::string error;
    uint64_t end_us = 0;
};

// A pause point would wait for the viewer's key; played here it lasts
// this many delay units (about two seconds at -S1).
constexpr uint16_t kPausePointUnits = 32;

// The film at `film_path` opened, when it can be read (else code 2) and is
// sound (else code 1), both with the reason in `error`.
PlayResult open_sound_film(const std::string& film_path, FilmSource& film);
// The same, read whole into `film`.
PlayResult read_sound_film(const std::string& film_path, std::vector<uint8_t>& film);

// Plays the film with the player's engine on the headless PC, in virtual
// time, as `vsplay FILM -Sn` shows it, and hands every screen to `sink`:
// forward from its start, or, with `backward`, from the screen its end
// leaves back to its first record (as the viewer's "-" plays it, without
// the forward run before). The film ends with the player's one-second
// pause; the cleared screen after it is the player's, not the film's, and
// is left out. A film must be sound (vsf check); backward play needs a
// backward record, as in the player.
PlayResult play_headless(const std::string& film_path, const PlayOptions& o, FrameSink& sink);

} // namespace vsf
