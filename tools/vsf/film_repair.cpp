/*
 * Cuts a film with a torn tail back to its sound records and closes it with a delay, in two steps:
 * the check settles the cut and the new size, then a copy hands on the bytes.
 */
#include "tools/vsf/film_repair.h"

#include "tools/vsf/film_writer.h"

namespace vsf {

namespace {

// Whether the sound records end in something other than a plain delay.
bool wants_delay(FilmSource& film, uint64_t end) {
    // The last record's closing length word, at end - 2, leads back to its start; an empty film
    // has none.
    return end > 0 &&
           film.payload(end - film.word(end - 2, true) - FILM_FRAMING, true)[0] != REC_PLAIN_DELAY;
}

std::vector<uint8_t> closing_delay() {
    std::vector<uint8_t> d;
    append_delay(d, 1);
    return d;
}

} // namespace

Repaired repair_film(FilmSource& film) {
    const CheckResult c = check_film(film);
    Repaired r{c.forward ? c.forward : c.backward, false, c.records, 0, {}};
    if (!c.forward || !torn_tail(film, *c.forward)) return r;
    r.torn = true;
    r.size = c.forward->offset;
    if (wants_delay(film, c.forward->offset)) {
        r.size += closing_delay().size();
        ++r.records;
    }
    return r;
}

// Needs `r.torn`: the fault's offset is where the sound records end.
void repaired_film(FilmSource& film, const Repaired& r, const FilmSink& out) {
    const uint64_t end = r.fault->offset;
    film.copy(0, end, out);
    if (wants_delay(film, end)) out(closing_delay());
}

Repaired repair_film(std::span<const uint8_t> bytes) {
    FilmSource film(bytes);
    Repaired r = repair_film(film);
    if (r.torn)
        repaired_film(film, r, [&](std::span<const uint8_t> b) {
            r.film.insert(r.film.end(), b.begin(), b.end());
        });
    return r;
}

} // namespace vsf
