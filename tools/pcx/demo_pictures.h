#pragma once
#include "tools/pcx/pcx_writer.h"

#include <string>
#include <vector>

namespace pcx {

// The pictures of the demo show, as PCX files.
struct DemoFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Title (320x200x256), all 256 colours (320x200x256), a diagram in 16
// colours (640x480) and an EGA picture (640x350), then the show file that
// names them, lines ended by CR LF.
std::vector<DemoFile> demo_files();

// Writes code page 437 text with the 8x16 screen font, each font pixel
// `scale` pixels wide and high; what falls outside the picture is left out.
void draw_text(Image& img, int x, int y, std::string_view cp437, uint8_t colour, int scale = 1);
void fill_rect(Image& img, int x, int y, int w, int h, uint8_t colour);

} // namespace pcx
