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

// At most `max_colours` colours chosen from the picture: its own colours
// when it has no more, otherwise by median cut, each pixel taking the
// nearest chosen colour. The most used colour is number 0, and so on down.
// The same picture always gives the same result.
Quantised quantise(const RgbImage& img, int max_colours);

// The same with every colour one of the EGA's 64 (components 00h, 55h, AAh,
// FFh): pixels go to the nearest EGA colour first.
Quantised quantise_ega(const RgbImage& img, int max_colours);

} // namespace pcx
