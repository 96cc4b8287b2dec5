#pragma once
#include "tools/pcx/png_reader.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pcx {

// The screen formats the slideshow shows.
enum class Target { Vga256, Vga16, Ega16 };

struct TargetInfo {
    Target target;
    const char* option; // "--vga256"
    const char* name;   // "VGA 320x200x256"
    int width, height, colours;
};
const TargetInfo& target_info(Target t);
std::optional<Target> target_for_option(std::string_view option);
// The format whose screen has the picture's size.
std::optional<Target> target_for_size(int width, int height);

struct Converted {
    std::vector<uint8_t> file; // empty when the picture does not fit
    std::string error;
    size_t source_colours = 0, colours = 0;
    // Dithered, the picture needed this many bytes of image data, more than
    // diaschau holds, so it was written without; 0 otherwise.
    size_t dithered_data = 0;
};
// The PCX file for a picture of exactly the target's size; no scaling.
// A picture with more colours than the screen takes a palette from
// libimagequant (the EGA's from our median cut over its 64 colours) and is
// dithered (serpentine Floyd-Steinberg), unless it would then need more
// image data than diaschau holds. With `dither` false it gets our median
// cut's palette and each pixel its nearest colour.
Converted convert(const RgbImage& img, Target t, bool dither = true);

// pcxmake convert: reads the PNG, writes the PCX file, reports on `out`
// or `err`. Returns the exit code.
int convert_file(const std::string& in, const std::string& out_path, std::optional<Target> t,
                 bool dither, std::ostream& out, std::ostream& err);

} // namespace pcx
