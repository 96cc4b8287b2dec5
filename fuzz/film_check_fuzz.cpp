// vsf check and dump on arbitrary bytes. A walk that tiles the film one way
// tiles it the other way too; faults lie inside the film; dump stops at the
// first record that does not frame, check forward at that one or before, and
// a dump to the end makes the same bytes again.
#include "fuzz/film_round_trip.h"
#include "tools/vsf/film_check.h"

namespace {

std::optional<vsf::FaultAt> first_framing_fault(std::span<const uint8_t> film) {
    for (uint32_t p = 0; p < film.size(); p += film_read16(&film[p]) + FILM_FRAMING)
        if (auto f = vsf::check_record(film, p, false)) return f;
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> film(data, size);
    const vsf::CheckResult r = vsf::check_film(film);
    fuzz::expect(r.forward.has_value() == r.backward.has_value(),
                 "both walks agree on a sound film");
    for (const auto& [f, backward] : {std::pair{r.forward, false}, std::pair{r.backward, true}}) {
        if (!f) continue;
        fuzz::expect(f->fault != FilmFault::None && f->offset < size,
                     "a fault lies inside the film");
        fuzz::expect(!vsf::fault_text(*f, backward).empty(), "a fault has a text");
    }
    const vsf::DumpResult dump = vsf::dump_film(film);
    const auto framing = first_framing_fault(film);
    fuzz::expect(dump.fault.has_value() == framing.has_value() &&
                     (!framing || (dump.fault->offset == framing->offset &&
                                   dump.fault->fault == framing->fault)),
                 "dump stops where the framing breaks");
    fuzz::expect(!framing || (r.forward && (r.forward->offset < framing->offset ||
                                            (r.forward->offset == framing->offset &&
                                             r.forward->fault == framing->fault))),
                 "check meets the framing fault or one before it");
    if (!dump.fault) fuzz::expect_round_trip(film);
    return 0;
}
