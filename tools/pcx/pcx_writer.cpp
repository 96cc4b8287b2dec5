/*
 * Builds PCX files in memory from pictures of colour numbers. write_256 and write_16 both start
 * with the header, then pass one row of bytes at a time to encode_row, which appends to the same
 * buffer; they differ in how a row is laid out and where the palette goes. data_region works
 * backwards from such a file to the size of its image data.
 */
#include "tools/pcx/pcx_writer.h"

#include "host/output_file.h"
#include "slideshow/pcx_header.h"

#include <algorithm>

namespace pcx {

namespace {

using slideshow::kPcxHeaderSize;
using slideshow::kPcxPalette256Size;

// Scan lines hold an even number of bytes.
int bytes_per_line(int width, int bits) {
    // Rounds up to whole 16-bit words: 640 pixels of 1 bit give 655 / 16 = 40 words, 80 bytes; 321
    // pixels of 8 bits give 161 words, 322 bytes.
    return (width * bits + 15) / 16 * 2;
}

std::vector<uint8_t> header(const Image& img, int bits, int planes, const uint8_t* palette16) {
    slideshow::PcxHeader h;
    h.manufacturer = slideshow::kPcxManufacturer;
    h.version = 5;
    h.encoding = 1;
    h.bits_per_pixel = uint8_t(bits);
    // xmax and ymax are the last column and row, not the size: 320 pixels give 319. The picture
    // must be at least one pixel wide and high, or the value wraps to 65535.
    h.xmax = uint16_t(img.width - 1);
    h.ymax = uint16_t(img.height - 1);
    // The resolution fields carry the picture's size; readers pass them over.
    h.hdpi = uint16_t(img.width);
    h.vdpi = uint16_t(img.height);
    if (palette16) std::copy(palette16, palette16 + h.palette16.size(), h.palette16.begin());
    h.planes = uint8_t(planes);
    h.bytes_per_line = uint16_t(bytes_per_line(img.width, bits));
    h.palette_info = 1;
    auto bytes = slideshow::pcx_header_bytes(h);
    return {bytes.begin(), bytes.end()};
}

} // namespace

size_t data_region(const std::vector<uint8_t>& pcx) {
    constexpr size_t kHeader = kPcxHeaderSize;
    if (pcx.size() < kHeader) return 0;
    auto h = slideshow::pcx_header_read(std::span<const uint8_t, kHeader>(pcx.data(), kHeader));
    size_t tail = h.bits_per_pixel == 8 ? size_t(kPcxPalette256Size) : 0;
    // The min keeps the unsigned subtraction from wrapping when an 8-bit file is shorter than its
    // palette.
    return pcx.size() - kHeader - std::min(tail, pcx.size() - kHeader);
}

std::string write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    return host::write_output_file(path,
                                   {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// 70 bytes of 05h become FFh 05h (63 of them) and C7h 05h (the other 7). The count has six bits,
// hence the limit of 63.
void encode_row(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < n) {
        uint8_t v = row[i];
        size_t run = 1;
        while (i + run < n && run < 63 && row[i + run] == v) ++run;
        // A lone value from C0h up needs a count of 1 before it, since a reader would take it for
        // a count byte: C1h is stored as C1h C1h.
        if (run > 1 || v >= 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(v);
        i += run;
    }
}

std::vector<uint8_t> write_256(const Image& img, const Palette256& palette) {
    std::vector<uint8_t> out = header(img, 8, 1, nullptr);
    // Where the line is longer than the picture is wide, the byte at its end keeps this zero.
    std::vector<uint8_t> line(size_t(bytes_per_line(img.width, 8)), 0);
    for (int y = 0; y < img.height; ++y) {
        std::copy_n(img.pixels.begin() + std::ptrdiff_t(y) * img.width, img.width, line.begin());
        // Encoding line by line keeps a run from crossing into the next scan line.
        encode_row(line.data(), line.size(), out);
    }
    out.push_back(slideshow::kPcxPaletteMarker);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
}

std::vector<uint8_t> write_16(const Image& img, const Palette16& palette) {
    std::vector<uint8_t> out = header(img, 1, 4, palette.data());
    const size_t bpl = size_t(bytes_per_line(img.width, 1));
    std::vector<uint8_t> plane_row(bpl);
    for (int y = 0; y < img.height; ++y) {
        for (int p = 0; p < 4; ++p) {
            // Bits are only ever set below, so the last plane's must be cleared first.
            std::fill(plane_row.begin(), plane_row.end(), 0);
            for (int x = 0; x < img.width; ++x) {
                // The leftmost pixel is the highest bit. Colour 5 at x = 10 sets bit 20h of byte 1
                // in planes 0 and 2.
                if ((img.at(x, y) >> p) & 1) plane_row[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
            encode_row(plane_row.data(), bpl, out);
        }
    }
    return out;
}

} // namespace pcx
