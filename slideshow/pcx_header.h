#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace slideshow {

// The 128 bytes at the start of a PCX file, as they lie in it: numbers of
// two bytes low byte first. A 256-colour file keeps its palette after the
// image data instead (kPcxPaletteMarker, then kPcxPalette256Size bytes).
#pragma pack(push, 1)
struct PcxHeader {
    uint8_t manufacturer = 0; // kPcxManufacturer in a PCX file
    uint8_t version = 0;      // 5: with a 256-colour palette if 8 bits
    uint8_t encoding = 0;     // 1: run-length
    uint8_t bits_per_pixel = 0;
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0; // inclusive
    uint16_t hdpi = 0, vdpi = 0;
    std::array<uint8_t, 48> palette16{}; // 16 colours, red, green, blue
    uint8_t reserved = 0;
    uint8_t planes = 0;
    uint16_t bytes_per_line = 0; // a plane's scan line, even
    uint16_t palette_info = 0;   // 1: colour
    uint16_t hscreen = 0, vscreen = 0;
    std::array<uint8_t, 54> filler{};
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128, "the PCX header is 128 bytes");

constexpr uint8_t kPcxManufacturer = 0x0A;
constexpr uint8_t kPcxPaletteMarker = 0x0C;
constexpr int kPcxHeaderSize = int(sizeof(PcxHeader));
constexpr int kPcxPalette256Size = 768;

PcxHeader pcx_header_read(std::span<const uint8_t, kPcxHeaderSize> bytes);
std::array<uint8_t, kPcxHeaderSize> pcx_header_bytes(const PcxHeader& h);

} // namespace slideshow
