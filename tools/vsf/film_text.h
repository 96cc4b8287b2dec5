#pragma once
#include "tools/vsf/film_check.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vsf {

// A film as text, one record a line. The first word is the way the record
// plays: fwd (forward only), bwd (backward only, type bit 80h set) or both
// (the plain delay 01h alone):
//
//   fwd text COL ROW ATTR "TEXT"   REC_TEXT
//   both delay D                   the plain delay 01h
//   bwd delay D                    81h; D = 0 is a pause point
//   fwd pos COL ROW                REC_CURSOR_POS
//   fwd shape SS                   REC_CURSOR_SHAPE, FF hides the cursor
//   raw TT HH ...                  any payload as it is, type byte first
//
// text, pos and shape may also be bwd. COL, ROW, D and counts are decimal,
// ATTR, SS and bytes two hex digits. delay, pos and shape may end in
// "extra HH ..." for payload bytes past their fields. TEXT is UTF-8 shown as
// the PC shows code page 437, with
//   {rep N 'c'} or {rep N 0xHH}   the repeat escape: N times the character
//   {attr HH}                     the attribute escape
//   {0xHH}                        one byte of no visible glyph
//   {{  ""                        a "{" and a '"'
// Blank lines and lines starting with "#" are ignored; a line may end in
// "# comment".

// One record's line, without line end, from the record's payload (type
// byte first).
std::string record_line(std::span<const uint8_t> payload);

struct DumpResult {
    std::string text;             // the lines of the records up to any fault
    std::optional<FaultAt> fault; // a framing fault that ended the dump
};
// Records whose content the text form cannot hold (invalid type, short
// fields, an incomplete escape) come out as raw lines, so that make gives
// back the same bytes for every film whose framing is sound.
DumpResult dump_film(std::span<const uint8_t> film);
// The same a line at a time, each with its line end; the framing fault
// that ended the dump, if any.
std::optional<FaultAt> dump_film(FilmSource& film,
                                 const std::function<void(const std::string& line)>& out);

struct TextError {
    int line;
    std::string message;
};
struct MakeResult {
    std::vector<uint8_t> film;
    std::optional<TextError> error;
};
MakeResult make_film(std::string_view text);

} // namespace vsf
