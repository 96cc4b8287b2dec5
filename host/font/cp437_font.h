#pragma once
#include <array>
#include <cstdint>

namespace host {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// One row per byte, top row first; bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, kGlyphHeight>;

// The 8x16 glyphs of the 256 code page 437 characters. Line and block
// characters reach the cell edges, so they join from cell to cell.
const Glyph& cp437_glyph(uint8_t ch);

} // namespace host
