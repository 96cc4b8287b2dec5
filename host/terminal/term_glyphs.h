#pragma once
#include <cstdint>

namespace host {

// A code page 437 character for a terminal without UTF-8. The line-drawing
// characters, shades, blocks, arrows and a few symbols have a VT100
// alternate-character-set character (`acs`, 0 where none); double lines
// become the single ones. Everything outside ASCII also has an ASCII
// stand-in (`ascii`): letters lose their accents (ä a, ß s), boxes become
// + - |, shades and blocks #, arrows < > ^ v, and what is like nothing in
// ASCII is ?. ASCII stands for itself and 00h is a blank.
struct AsciiGlyph {
    char acs;
    char ascii;
};
AsciiGlyph ascii_glyph(uint8_t cp437);

} // namespace host
