#pragma once
#include <cstddef>
#include <cstdint>

// A film is a flat run of records without header or end marker. Each record
// is framed by its payload length L twice, so that it can be walked in both
// directions:
//
//   offset 0      length L (16-bit LE), the payload's bytes, type byte included
//   offset 2      payload: type byte, then the type's fields
//   offset 2 + L  trailer, L again
//
// All numbers in a film are 16-bit little-endian.

// The first bytes of every record as they lie in the file.
struct FilmRecord {
    uint8_t length_lo, length_hi;
    uint8_t type;
};
static_assert(sizeof(FilmRecord) == 3);

// Record types (type byte bits 0-6).
constexpr uint8_t REC_TEXT = 0;
constexpr uint8_t REC_DELAY = 1;
constexpr uint8_t REC_CURSOR_POS = 3;
constexpr uint8_t REC_CURSOR_SHAPE = 4;
constexpr uint8_t REC_TYPE_MASK = 0x7F;
// Type byte bit 7: the record plays only while the film runs backward; clear,
// only forward. The plain delay 0x01 exactly is played both ways.
constexpr uint8_t REC_BACKWARD = 0x80;
constexpr uint8_t REC_PLAIN_DELAY = 0x01;

// A whole record, both length words included, is at most 8192 bytes: the
// reader's sliding buffer of two 8 KB halves is built around this bound.
constexpr uint16_t FILM_FRAMING = 4;
constexpr uint16_t FILM_RECORD_MAX = 8192;
constexpr uint16_t FILM_LENGTH_MAX = FILM_RECORD_MAX - FILM_FRAMING;

// Offsets of the fields from a record's length word.
namespace film_field {
constexpr uint16_t kLength = 0, kType = 2;
constexpr uint16_t kTextCol = 3, kTextRow = 4, kTextAttr = 5, kText = 6;
constexpr uint16_t kDelayLo = 3, kDelayHi = 4;
constexpr uint16_t kPosCol = 3, kPosRow = 4;
constexpr uint16_t kShape = 3;
} // namespace film_field

// Escapes inside the text of a REC_TEXT record.
constexpr uint8_t TEXT_ESC_REPEAT = 0x01; // count, character
constexpr uint8_t TEXT_ESC_ATTR = 0x02;   // attribute

// REC_CURSOR_SHAPE: this shape hides the cursor; others are first line << 4 | last.
constexpr uint8_t CURSOR_SHAPE_HIDDEN = 0xFF;

constexpr uint16_t film_read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

constexpr bool film_type_valid(uint8_t type_byte) {
    const uint8_t t = type_byte & REC_TYPE_MASK;
    return t == REC_TEXT || t == REC_DELAY || t == REC_CURSOR_POS || t == REC_CURSOR_SHAPE;
}

// Payload bytes the type's fixed fields take, type byte included; 0 for an
// invalid type.
constexpr uint16_t film_fixed_length(uint8_t type_byte) {
    switch (type_byte & REC_TYPE_MASK) {
    case REC_TEXT:
        return 4;
    case REC_DELAY:
        return 3;
    case REC_CURSOR_POS:
        return 3;
    case REC_CURSOR_SHAPE:
        return 2;
    default:
        return 0;
    }
}

// Bytes an escape takes, itself included, or 1 for an ordinary character.
constexpr uint16_t film_text_step(uint8_t b) {
    return b == TEXT_ESC_REPEAT ? 3 : b == TEXT_ESC_ATTR ? 2 : 1;
}

constexpr bool film_text_is_escape(uint8_t b) {
    return b == TEXT_ESC_REPEAT || b == TEXT_ESC_ATTR;
}

// Offset of the first escape byte in text[from, n), or n. Most text has
// none: blocks of 64 bytes are tested whole, without a branch for each byte,
// so that the compiler can test them with vector instructions. The escapes
// are 01h and 02h, the only bytes b with b - 1 below 2 (modulo 256).
constexpr size_t film_next_escape(const uint8_t* text, size_t from, size_t n) {
    static_assert(TEXT_ESC_REPEAT == 1 && TEXT_ESC_ATTR == 2);
    constexpr size_t kBlock = 64;
    size_t i = from;
    for (; i + kBlock <= n; i += kBlock) {
        uint8_t least = 0xFF;
        for (size_t j = 0; j < kBlock; ++j) {
            const uint8_t b = uint8_t(text[i + j] - 1);
            least = b < least ? b : least;
        }
        if (least < 2) break;
    }
    while (i < n && !film_text_is_escape(text[i])) ++i;
    return i;
}

// Offset of the first escape whose argument bytes lie beyond the text, or -1.
constexpr int film_text_fault(const uint8_t* text, uint16_t n) {
    for (size_t i = film_next_escape(text, 0, n); i < n;
         i = film_next_escape(text, i + film_text_step(text[i]), n))
        if (i + film_text_step(text[i]) > n) return int(i);
    return -1;
}

enum class FilmFault : uint8_t {
    None,
    LengthPastEnd,   // the length word itself lies beyond the file's end
    TooLong,         // L above FILM_LENGTH_MAX
    PastEnd,         // the record ends beyond the file's end
    BeforeStart,     // a trailer leads to before the file's first byte
    TrailerMismatch, // the two length words differ
    NoType,          // L = 0: not even a type byte
    InvalidType,     // type bits not 0, 1, 3 or 4
    TooShort,        // L below the type's fixed fields
    EscapeArgument,  // a text escape lacks its argument bytes
};

// The content of one record whose framing is in bounds: payload is its type
// byte, length its L. Invalid types are a fault only where `strict`; the
// player skips or stops on them by itself.
constexpr FilmFault film_check_payload(const uint8_t* payload, uint16_t length, bool strict) {
    if (length == 0) return FilmFault::NoType;
    const uint8_t type = payload[0];
    if (!film_type_valid(type)) return strict ? FilmFault::InvalidType : FilmFault::None;
    if (length < film_fixed_length(type)) return FilmFault::TooShort;
    if ((type & REC_TYPE_MASK) == REC_TEXT && film_text_fault(payload + 4, length - 4) >= 0)
        return FilmFault::EscapeArgument;
    return FilmFault::None;
}
