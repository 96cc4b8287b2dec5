#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pcx {

// A picture of colour numbers, one byte a pixel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

using Palette256 = std::array<uint8_t, 768>; // red, green, blue, 8 bits each
using Palette16 = std::array<uint8_t, 48>;

// A 256-colour file: one plane of 8 bits a pixel, the 0x0C marker and the
// 768-byte palette after the image data.
std::vector<uint8_t> write_256(const Image& img, const Palette256& palette);

// A 16-colour file: four planes of 1 bit a pixel, each scan line stored as
// its four plane rows in turn, the palette in the header. Colour numbers
// above 15 keep their low four bits.
std::vector<uint8_t> write_16(const Image& img, const Palette16& palette);

// The bytes of a file written above that the slideshow takes as image data:
// after the header, and before the 768-byte palette in a 256-colour file
// (the 0Ch marker counts as data).
size_t data_region(const std::vector<uint8_t>& pcx);

// Writes the bytes to a host file, whole or not at all (host::OutputFile);
// the error text, empty on success.
std::string write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// Run-length encodes one row the PCX way: runs of up to 63 equal bytes as a
// count byte (C0h + n) and the value; single bytes below C0h stand alone.
void encode_row(const uint8_t* row, size_t n, std::vector<uint8_t>& out);

} // namespace pcx
