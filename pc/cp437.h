#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Code page 437 as the PC's screen shows it: 01h-1Fh and 7Fh are the glyphs
// (☺ ☻ ♥ ... ⌂), not control codes. 00h is U+0000, a blank cell.
char32_t cp437_to_unicode(uint8_t ch);

// The UTF-8 a terminal is sent to show the character; 00h becomes a blank.
std::string cp437_to_utf8(uint8_t ch);
std::string cp437_to_utf8(std::string_view bytes);

// The byte for a code point. Control code points U+0001-U+001F and U+007F
// give their own byte as well as the glyphs do; a few look-alikes (β, the
// ohm sign) give the character the PC uses for them.
std::optional<uint8_t> unicode_to_cp437(char32_t cp);

// The first code point of UTF-8 text.
struct Utf8Char {
    enum class Status { Ok, Incomplete, Invalid };
    Status status;
    char32_t cp;   // valid when Ok
    size_t length; // bytes used (Ok) or to skip (Invalid, at least 1)
};
Utf8Char utf8_decode(std::string_view s);

// UTF-8 text, a command-line word say, in code page 437 as DOS hands it to
// a program; bytes that are no UTF-8 pass as they are. Null when a character
// has no byte in code page 437; that character then goes to `bad`.
std::optional<std::string> utf8_to_cp437(std::string_view utf8, std::string* bad = nullptr);

void utf8_append(std::string& out, char32_t cp);

} // namespace pc
