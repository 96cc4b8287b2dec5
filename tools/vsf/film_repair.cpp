#include "tools/vsf/film_repair.h"

namespace vsf {

Repaired repair_film(std::span<const uint8_t> film) {
    const CheckResult c = check_film(film);
    Repaired r{c.forward ? c.forward : c.backward, false, c.records, film};
    if (c.forward && torn_tail(film, *c.forward)) {
        r.torn = true;
        r.film = film.first(c.forward->offset);
    }
    return r;
}

} // namespace vsf
