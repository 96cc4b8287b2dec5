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
    uint32_t records = 0;         // the sound records `film` holds
    std::vector<uint8_t> film;    // the repaired film, when `torn`
};

// The longest sound film a film begins with, when what follows it is a
// torn tail (torn_tail), finished as vsf rec finishes a film: when its last
// record is not a plain delay, one of a unit follows, so that the last
// screen is shown, also when the film is played backward from its end. A
// film at fault anywhere else is not cut: what follows the fault may be
// most of it, and a cut would lose that silently.
Repaired repair_film(std::span<const uint8_t> film);

} // namespace vsf
