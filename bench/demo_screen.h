#pragma once
// A demo picture put on the PC's screen the way FASTPCX does once the file
// is in memory: mode, palette, decoder, chosen by the PCX header.
#include "pc/machine.h"
#include "slideshow/pcx_screen.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

inline void show_demo_picture(pc::Machine& m, const std::vector<uint8_t>& file) {
    using namespace slideshow;
    std::span<const uint8_t> bytes(file);
    const bool planar = bytes[65] == 4;
    const int height = (bytes[10] | bytes[11] << 8) - (bytes[6] | bytes[7] << 8) + 1;
    if (planar && height == 350) {
        EGA10INIT(m);
        SETEGAPAL(m, bytes.data() + 16);
        EGA10SHOW(m, bytes.subspan(128));
    } else if (planar) {
        VGA12INIT(m);
        uint8_t palette[48];
        std::copy_n(bytes.begin() + 16, 48, palette);
        SETVGAPAL(m, palette, 16);
        VGA12SHOW(m, bytes.subspan(128));
    } else {
        VGA13MODE(m);
        uint8_t palette[768];
        std::copy_n(bytes.end() - 768, 768, palette);
        SETVGAPAL(m, palette, 256);
        VGA13SHOW(m, bytes.subspan(128, bytes.size() - 128 - 768));
    }
}
