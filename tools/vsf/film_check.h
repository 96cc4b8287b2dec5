#pragma once
#include "player/core/film_format.h"
#include "tools/vsf/film_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vsf {

struct FaultAt {
    FilmFault fault;
    // The record's first byte; for a fault met walking backward before the
    // record's start is known, the trailer's first byte.
    uint64_t offset;
    uint16_t length = 0;  // L as read (length word, or trailer walking backward)
    uint16_t other = 0;   // the other length word, or the offending type byte
    uint16_t text_at = 0; // EscapeArgument: the escape's offset in the text
};

struct CheckResult {
    std::optional<FaultAt> forward;  // first fault walking from the start
    std::optional<FaultAt> backward; // first fault walking from the end
    uint64_t records = 0;            // records passed forward before any fault
    bool sound() const { return !forward && !backward; }
};

// Walks the film both ways, testing the framing of every record and its
// content: type, fixed fields, complete text escapes.
CheckResult check_film(FilmSource& film);
CheckResult check_film(std::span<const uint8_t> film);

// The first fault walking forward from the start, and the sound records
// passed before it.
std::optional<FaultAt> check_forward(FilmSource& film, uint64_t& records);

// The first fault walking forward from `offset`, or none when the records
// from there tile the rest of the film. Content faults are reported only
// when `content` is set.
// `backward` tells the source a walk toward the start reads it.
std::optional<FaultAt> check_record(FilmSource& film, uint64_t offset, bool content,
                                    bool backward = false);
std::optional<FaultAt> check_record(std::span<const uint8_t> film, uint64_t offset, bool content);

// Whether the first fault walking forward, `forward`, is a torn tail: the
// film was cut off while it was written, so that sound records end at
// `forward.offset` and what follows is the start of a record that runs past
// the end of the file, or zero bytes (blocks the file system had taken on
// when the power went), or such a start and then zero bytes.
bool torn_tail(FilmSource& film, const FaultAt& forward);
bool torn_tail(std::span<const uint8_t> film, const FaultAt& forward);

// "torn tail: sound up to offset 120, then 9 bytes of a write cut off (vsf
// repair cuts them)".
std::string torn_text(uint64_t film_size, const FaultAt& forward);
std::string torn_text(std::span<const uint8_t> film, const FaultAt& forward);

// "offset 120: trailer 7 differs from length 9", and so on.
std::string fault_text(const FaultAt& f, bool backward = false);

} // namespace vsf
