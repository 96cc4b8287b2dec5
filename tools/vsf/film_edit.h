#pragma once
#include "tools/vsf/film_source.h"
#include "tools/vsf/pc_screen.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vsf {

// What one record does to the screen as the player paints it: text from its
// place on, in runs that wrap at column 79 and lose the cells past the
// screen's last; the cursor's place (pulled into the screen) and shape.
// Delays change nothing.
void apply_record(PcScreen& s, std::span<const uint8_t> payload);

// The film's length in delay units (64 ms) played forward; pause points
// take no time.
uint64_t film_units(FilmSource& film);

// Why a cut from `from` to `to` delay units cannot be made of a film
// `length` units long: `from` is not before the film's end or `to` not
// after `from`; empty when it can.
std::string cut_fault(uint64_t length, uint64_t from, std::optional<uint64_t> to);

// The part of a sound film from `from` to `to` delay units of its forward
// play (to its end without `to`), handed to `out` piece by piece; a cut
// that cut_fault allows. Played forward it shows what the film shows in
// that time: its first records paint the screen the film stands on at
// `from`, a delay under way there goes on for what is left of it, and a
// delay under way at `to` ends there. Played backward from its end it
// takes the film's own backward records back to the screen at `from`;
// where they would arrive elsewhere, backward records at its start
// complete the way. From 0 the film's own start is kept as it is.
void cut_film(FilmSource& film, uint64_t from, std::optional<uint64_t> to, const FilmSink& out);

// Sound films one after the other, each starting on the cleared screen the
// player gives a film: forward records at each seam clear what the film
// before left, backward records take the screen back from where the next
// film's backward play arrives to where the one before ends.
void join_films(const std::vector<FilmSource*>& films, const FilmSink& out);

} // namespace vsf
