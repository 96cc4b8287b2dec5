/*
 * Turns the 128 header bytes into a PcxHeader and back by copying them whole, which works because
 * the struct is packed to the file's layout. Neither direction checks a field, so callers must
 * compare the manufacturer byte themselves.
 */
#include "slideshow/pcx_header.h"

#include <bit>
#include <cstring>

namespace slideshow {

namespace {

// The header's two-byte numbers between the file's order (low byte first)
// and the host's; the same swap either way.
void swap_numbers_if_big_endian(PcxHeader& h) {
    if constexpr (std::endian::native == std::endian::big) {
        // A width limit of 319 lies in the file as 3F 01; a big-endian host loads that as 0x3F01,
        // and the swap makes it 0x013F.
        auto swap = [](uint16_t v) { return uint16_t(v << 8 | v >> 8); };
        h.xmin = swap(h.xmin), h.ymin = swap(h.ymin);
        h.xmax = swap(h.xmax), h.ymax = swap(h.ymax);
        h.hdpi = swap(h.hdpi), h.vdpi = swap(h.vdpi);
        h.bytes_per_line = swap(h.bytes_per_line), h.palette_info = swap(h.palette_info);
        h.hscreen = swap(h.hscreen), h.vscreen = swap(h.vscreen);
    } else {
        (void)h;
    }
}

} // namespace

PcxHeader pcx_header_read(std::span<const uint8_t, kPcxHeaderSize> bytes) {
    PcxHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    swap_numbers_if_big_endian(h);
    return h;
}

std::array<uint8_t, kPcxHeaderSize> pcx_header_bytes(const PcxHeader& h) {
    PcxHeader file_order = h;
    swap_numbers_if_big_endian(file_order);
    std::array<uint8_t, kPcxHeaderSize> out;
    std::memcpy(out.data(), &file_order, sizeof file_order);
    return out;
}

} // namespace slideshow
