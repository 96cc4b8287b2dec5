#pragma once
#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

// The slideshow's picture routines: video modes, palettes and the
// run-length decoders that paint PCX image data straight into video memory.
namespace slideshow {

// BIOS mode 03h, every time: the screen is cleared, the palette reset.
void TXTMODE(pc::Machine& m);
// Each sets its mode only when it is not current, so a picture in the same
// format as the last one is painted over it.
void VGA13MODE(pc::Machine& m);
void VGA12INIT(pc::Machine& m);
void EGA10INIT(pc::Machine& m);

// Shifts the first 3 * NCOLOURS bytes of CPALETTE (8-bit red, green, blue)
// to the DAC's 6 bits in place and loads DAC registers 0 to NCOLOURS - 1.
// A palette of 16 colours or fewer also points attribute palette register k
// at DAC register k, so a 16-colour picture shows its own colours rather
// than those the mode set left in registers 6 and 8 to 15.
void SETVGAPAL(pc::Machine& m, uint8_t* CPALETTE, int NCOLOURS);
// Sets EGA palette registers 0 to 15 from 16 red, green, blue triples.
void SETEGAPAL(pc::Machine& m, const uint8_t* CPALETTE);
// The EGA palette value (rgbRGB) for an 8-bit colour: each component's top
// two bits give its level.
uint8_t ega_palette_value(uint8_t red, uint8_t green, uint8_t blue);

// Decodes into mode-13h memory from the top-left pixel; pixels past the
// 64,000th are dropped.
void VGA13SHOW(pc::Machine& m, std::span<const uint8_t> CDATA);
// Decodes 640-pixel scan lines of four 80-byte plane rows into the planes
// from the top line; an incomplete last line is not drawn.
void VGA12SHOW(pc::Machine& m, std::span<const uint8_t> CDATA);
void EGA10SHOW(pc::Machine& m, std::span<const uint8_t> CDATA);

} // namespace slideshow
