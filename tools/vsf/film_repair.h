#pragma once
#include "tools/vsf/film_check.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vsf {

struct Repaired {
    std::optional<FaultAt> fault;  // the film's first fault forward; none: it is sound
    bool torn = false;             // that fault is a torn tail, and `film` is cut before it
    uint32_t records = 0;          // the sound records `film` holds
    std::span<const uint8_t> film; // the sound film: all of it, or the part before the tail
};

// The longest sound film a film begins with, when what follows it is a
// torn tail (torn_tail). A film at fault anywhere else is not cut: what
// follows the fault may be most of it, and a cut would lose that silently.
Repaired repair_film(std::span<const uint8_t> film);

} // namespace vsf
