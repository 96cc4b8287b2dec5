/*
 * Checks that a film's records tile it exactly in both directions, and words what it finds. A
 * record is a length word, its payload and the length again as a trailer, so the forward walk
 * steps by the leading word and the backward walk by the trailing one. Both walks hand single
 * records to check_record and stop at their first fault. A forward fault can then go to torn_tail,
 * which tells a write cut off from other damage.
 */
#include "tools/vsf/film_check.h"

#include <algorithm>

namespace vsf {

// The order of the tests matters: the length word must lie inside the film before it is read, and
// the whole record before its trailer is. With p at the film's end the answer is LengthPastEnd, so
// walks stop before asking.
std::optional<FaultAt> check_record(FilmSource& film, uint64_t p, bool content, bool backward) {
    const uint64_t size = film.size();
    if (p + 2 > size) return FaultAt{FilmFault::LengthPastEnd, p};
    const uint16_t length = film.word(p, backward);
    if (length > FILM_LENGTH_MAX) return FaultAt{FilmFault::TooLong, p, length};
    if (p + length + FILM_FRAMING > size) return FaultAt{FilmFault::PastEnd, p, length};
    const std::span<const uint8_t> record = film.at(p, length + FILM_FRAMING, backward);
    const uint16_t trailer = film_read16(&record[2 + length]);
    if (trailer != length) return FaultAt{FilmFault::TrailerMismatch, p, length, trailer};
    if (!content) return std::nullopt;
    const uint8_t* payload = &record[2];
    const FilmFault f = film_check_payload(payload, length, true);
    if (f == FilmFault::None) return std::nullopt;
    // A record of length 0 has no first byte to report, so 0 is stored instead.
    FaultAt at{f, p, length, uint16_t(length ? payload[0] : 0)};
    // The text follows type, column, row and attribute, so the offset counts from payload byte 4.
    if (f == FilmFault::EscapeArgument)
        at.text_at = uint16_t(film_text_fault(payload + 4, length - 4));
    return at;
}

std::optional<FaultAt> check_record(std::span<const uint8_t> film, uint64_t offset, bool content) {
    FilmSource s(film);
    return check_record(s, offset, content);
}

std::optional<FaultAt> check_forward(FilmSource& film, uint64_t& records) {
    records = 0;
    for (uint64_t p = 0; p < film.size(); records++) {
        if (auto f = check_record(film, p, true)) return f;
        // The record has passed, so this step lands on the next record or exactly on the end. A
        // faulty record returns above, before it is counted.
        p += film.word(p) + FILM_FRAMING;
    }
    return std::nullopt;
}

CheckResult check_film(FilmSource& film) {
    CheckResult r;
    r.forward = check_forward(film, r.records);
    // Here p is the end of the record being looked at. With p = 20 and a trailer of 6, the record
    // starts at 20 - 6 - 4 = 10.
    for (uint64_t p = film.size(); p > 0;) {
        if (p < 2) {
            r.backward = FaultAt{FilmFault::BeforeStart, 0};
            break;
        }
        const uint16_t trailer = film.word(p - 2, true);
        if (trailer > FILM_LENGTH_MAX) {
            r.backward = FaultAt{FilmFault::TooLong, p - 2, trailer};
            break;
        }
        // Must come before the subtraction below: q is unsigned and would wrap to a huge offset.
        if (uint64_t(trailer) + FILM_FRAMING > p) {
            r.backward = FaultAt{FilmFault::BeforeStart, p - 2, trailer};
            break;
        }
        const uint64_t q = p - trailer - FILM_FRAMING;
        // Compared before check_record is called, because that measures the record by its leading
        // word and could report TooLong or PastEnd where the two words merely disagree.
        const uint16_t length = film.word(q, true);
        if (length != trailer) {
            r.backward = FaultAt{FilmFault::TrailerMismatch, q, length, trailer};
            break;
        }
        r.backward = check_record(film, q, true, true);
        if (r.backward) break;
        p = q;
    }
    return r;
}

CheckResult check_film(std::span<const uint8_t> film) {
    FilmSource s(film);
    return check_film(s);
}

bool torn_tail(FilmSource& film, const FaultAt& forward) {
    const uint64_t p = forward.offset;
    uint64_t end = film.size();
    while (end > p) {
        const size_t n = size_t(std::min<uint64_t>(end - p, FilmSource::kWindow));
        const std::span<const uint8_t> block = film.at(end - n, n, true);
        size_t zeros = 0;
        while (zeros < n && block[n - 1 - zeros] == 0) ++zeros;
        // A block of nothing but zeros moves `end` to its start and the search goes on; otherwise
        // `end` stops just past the last nonzero byte.
        end -= zeros;
        if (zeros < n) break;
    }
    if (end == p) return true;
    // Framing alone tells whether the record was finished. For a record at 100 of length 50 the
    // trailer belongs at 152: if it reads 0 and the last nonzero byte lies before 152, the tail is
    // torn; a nonzero byte after the trailer makes it an ordinary mismatch.
    const std::optional<FaultAt> f = check_record(film, p, false);
    if (!f) return false; // a whole record, at fault in what it holds
    if (f->fault == FilmFault::LengthPastEnd || f->fault == FilmFault::PastEnd) return true;
    // The start of a record, and zeros from there on where its trailer
    // should be; a trailer written otherwise is a fault of its own.
    return f->fault == FilmFault::TrailerMismatch && f->other == 0 && p + 2u + f->length >= end;
}

bool torn_tail(std::span<const uint8_t> film, const FaultAt& forward) {
    FilmSource s(film);
    return torn_tail(s, forward);
}

std::string torn_text(uint64_t film_size, const FaultAt& forward) {
    return "torn tail: sound up to offset " + std::to_string(forward.offset) + ", then " +
           std::to_string(film_size - forward.offset) +
           " bytes of a write cut off (vsf repair cuts them)";
}

std::string torn_text(std::span<const uint8_t> film, const FaultAt& forward) {
    return torn_text(film.size(), forward);
}

std::string fault_text(const FaultAt& f, bool backward) {
    const std::string at = "offset " + std::to_string(f.offset) + ": ";
    const std::string l = std::to_string(f.length);
    switch (f.fault) {
    case FilmFault::None:
        return at + "sound";
    case FilmFault::LengthPastEnd:
        return at + "length word past the end of the film";
    case FilmFault::TooLong:
        return at + (backward ? "trailer " : "length ") + l + ": record over " +
               std::to_string(FILM_RECORD_MAX) + " bytes";
    case FilmFault::PastEnd:
        return at + "record of length " + l + " runs past the end of the film";
    case FilmFault::BeforeStart:
        return at + "trailer " + l + " leads to before the start of the film";
    case FilmFault::TrailerMismatch:
        return at + "trailer " + std::to_string(f.other) + " differs from length " + l;
    case FilmFault::NoType:
        return at + "record of length 0 has no type byte";
    case FilmFault::InvalidType: {
        static const char hex[] = "0123456789ABCDEF";
        // The type byte as two hex digits: 156 gives 9Ch.
        return at + "invalid record type " + hex[f.other >> 4] + hex[f.other & 15] + "h";
    }
    case FilmFault::TooShort:
        return at + "record of length " + l + " is shorter than its type's " +
               std::to_string(film_fixed_length(uint8_t(f.other))) + " bytes of fields";
    case FilmFault::EscapeArgument:
        return at + "text escape at text byte " + std::to_string(f.text_at) +
               " lacks its argument bytes";
    }
    return at + "fault";
}

} // namespace vsf
