#include "tools/vsf/film_repair.h"

#include "tools/vsf/film_writer.h"

namespace vsf {

Repaired repair_film(std::span<const uint8_t> film) {
    const CheckResult c = check_film(film);
    Repaired r{c.forward ? c.forward : c.backward, false, c.records, {}};
    if (!c.forward || !torn_tail(film, *c.forward)) return r;
    r.torn = true;
    const uint32_t end = c.forward->offset;
    r.film.assign(film.begin(), film.begin() + end);
    if (end > 0 && film[end - film_read16(&film[end - 2]) - 2] != REC_PLAIN_DELAY) {
        append_delay(r.film, 1);
        ++r.records;
    }
    return r;
}

} // namespace vsf
