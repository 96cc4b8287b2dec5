#pragma once
#include "tools/vsf/film_check.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vsf {

struct Repaired {
    std::optional<FaultAt> fault; // the film's first fault forward; none: it is sound
    bool torn = false;            // that fault is a torn tail, and `film` is cut before it
    uint64_t records = 0;         // the sound records `film` holds
    uint64_t size = 0;            // the repaired film's bytes, when `torn`
    std::vector<uint8_t> film;    // the repaired film, when `torn` (from a span)
};

// The longest sound film a film begins with, when what follows it is a
// torn tail (torn_tail), finished as vsf rec finishes a film: when its last
// record is not a plain delay, one of a unit follows, so that the last
// screen is shown, also when the film is played backward from its end. A
// film at fault anywhere else is not cut: what follows the fault may be
// most of it, and a cut would lose that silently.
Repaired repair_film(std::span<const uint8_t> film);
// The same for a film read through a window: what is found, without the
// repaired film, which repaired_film then hands to `out`.
Repaired repair_film(FilmSource& film);
void repaired_film(FilmSource& film, const Repaired& r, const FilmSink& out);

} // namespace vsf
