#pragma once
#include "tools/pcx/pcx_writer.h"
#include "tools/pcx/png_reader.h"

#include <cstdint>
#include <vector>

namespace pcx {

// A picture brought down to a palette: colour numbers and the colours
// (0x00RRGGBB) they stand for.
struct Quantised {
    Image image;
    std::vector<uint32_t> colours;
    size_t source_colours = 0; // distinct colours of the picture
};

// How each pixel takes its colour number.
enum class Dither {
    None,           // the nearest colour: plain areas stay plain, gradients band
    FloydSteinberg, // the nearest colour to the pixel plus the error its
                    // neighbours left, rows left to right
    Serpentine,     // the same, rows alternately left to right and back
    Sierra,         // Sierra's filter over three rows, serpentine
};

// Where a palette smaller than the picture's colours comes from.
enum class PaletteFrom {
    MedianCut,  // our median cut
    Imagequant, // libimagequant
};

struct QuantiseOptions {
    int max_colours = 256;
    // Every colour one of the EGA's 64 (components 00h, 55h, AAh, FFh): the
    // palette is chosen from the pixels' nearest EGA colours.
    bool ega = false;
    Dither dither = Dither::None;
    PaletteFrom palette = PaletteFrom::MedianCut;
};

// At most `max_colours` colours chosen from the picture: its own colours
// when it has no more (then nothing is dithered), otherwise as `o` says.
// The most used colour is number 0, and so on down. The same picture always
// gives the same result.
Quantised quantise(const RgbImage& img, const QuantiseOptions& o);

} // namespace pcx
