#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Upper case by three rules, each over code page 437 bytes; every byte the
// rule does not name stays as it is.
// a-z become A-Z: the rule of the batch language's words and names, and of
// program names.
uint8_t cp437_upper_ascii_letters(uint8_t c);
std::string cp437_upper_ascii_letters(std::string_view s);
// a-z become A-Z, and the umlauts ä ö ü (84h 94h 81h) become
// Ä Ö Ü (8Eh 99h 9Ah): the film player's rule for its options, names and
// keys.
uint8_t cp437_upper_ascii_and_umlauts(uint8_t c);
// Upper case as DOS has it for code page 437 in file names: a-z and each
// accented letter that has a capital of its own.
uint8_t cp437_upper_dos(uint8_t c);
std::string cp437_upper_dos(std::string_view s);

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
