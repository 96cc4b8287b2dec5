#pragma once
#include "player/core/film_format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vsf {

struct FaultAt {
    FilmFault fault;
    // The record's first byte; for a fault met walking backward before the
    // record's start is known, the trailer's first byte.
    uint32_t offset;
    uint16_t length = 0;  // L as read (length word, or trailer walking backward)
    uint16_t other = 0;   // the other length word, or the offending type byte
    uint16_t text_at = 0; // EscapeArgument: the escape's offset in the text
};

struct CheckResult {
    std::optional<FaultAt> forward;  // first fault walking from the start
    std::optional<FaultAt> backward; // first fault walking from the end
    uint32_t records = 0;            // records passed forward before any fault
    bool sound() const { return !forward && !backward; }
};

// Walks the film both ways, testing the framing of every record and its
// content: type, fixed fields, complete text escapes.
CheckResult check_film(std::span<const uint8_t> film);

// The first fault walking forward from `offset`, or none when the records
// from there tile the rest of the film. Content faults are reported only
// when `content` is set.
std::optional<FaultAt> check_record(std::span<const uint8_t> film, uint32_t offset, bool content);

// "offset 120: trailer 7 differs from length 9", and so on.
std::string fault_text(const FaultAt& f, bool backward = false);

} // namespace vsf
