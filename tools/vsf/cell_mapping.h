#pragma once
#include <cstdint>

namespace vsf {

// How a terminal's cell becomes a PC cell.

// A terminal colour as a program set it.
struct TermColour {
    enum class Kind : uint8_t { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    uint8_t index = 0;           // Indexed: 0-255, xterm's palette
    uint8_t r = 0, g = 0, b = 0; // Rgb
};

struct TermLook {
    TermColour fg, bg;
    bool bold = false, blink = false, reverse = false;
};

// The nearest of the PC's text colours to 0xRRGGBB: of all 16, or of the 8
// a background can take.
uint8_t pc_colour_nearest(uint32_t rgb, bool background);

// 0xRRGGBB of xterm's palette entry 16-255 (the colour cube and grey ramp).
uint32_t xterm_colour(uint8_t index);

// The PC attribute for a terminal cell's look. The default colours are the
// PC's light grey on black; the 16 ANSI colours are the PC colours of the
// same names (ANSI yellow is the PC's brown, bright yellow its yellow);
// xterm's colours 16-255 and 24-bit colours take the nearest PC colour.
// Bold brightens colours 0-7, as most terminals show it. A background has
// only the PC's 8 dark colours; a bright one takes the nearest of them.
// Reverse swaps the two after mapping; blink sets bit 7. Underline, italic
// and strike-through have no PC form on a colour screen and are dropped.
uint8_t pc_attribute(const TermLook& look);

// The code page 437 byte that shows `cp`: its own where the code page has
// it, else a stand-in of the same look ("" for curly quotes, - for dashes,
// light box-drawing lines for heavy, rounded and dashed ones, block
// elements rounded to the PC's half and full blocks, base letters for
// accented letters the PC lacks), else kNoGlyph. U+0000 (an empty cell) is
// a blank.
constexpr uint8_t kNoGlyph = 0xA8; // ¿
uint8_t pc_char(char32_t cp);

} // namespace vsf
