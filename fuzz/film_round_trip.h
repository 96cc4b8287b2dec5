#pragma once
#include "fuzz/fuzz_support.h"
#include "tools/vsf/film_text.h"

#include <algorithm>

namespace fuzz {

// A film whose framing is sound comes back byte for byte from its text.
inline void expect_round_trip(std::span<const uint8_t> film) {
    const vsf::DumpResult dump = vsf::dump_film(film);
    expect(!dump.fault, "a sound framing dumps to its end");
    const vsf::MakeResult again = vsf::make_film(dump.text);
    expect(!again.error, "a dump makes a film");
    expect(std::ranges::equal(again.film, film), "a dump makes the same film");
}

} // namespace fuzz
