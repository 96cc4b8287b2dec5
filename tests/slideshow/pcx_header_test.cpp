/*
 * Checks that pcx_header_read takes each field from its fixed place in the 128 bytes of a PCX
 * header and that pcx_header_bytes puts it back there.
 */
#include "slideshow/pcx_header.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace slideshow;

namespace {

// Every field where a PCX file has it: bytes numbered 0 to 127, each field
// read from them and written back to the same bytes.
TEST(PcxHeader, FieldsSitAtTheirOffsetsInTheFile) {
    std::array<uint8_t, kPcxHeaderSize> bytes;
    // Byte n holds the value n, so a field's value tells at once which offset it was read from.
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    PcxHeader h = pcx_header_read(bytes);

    // The value expected of a two-byte field, low byte first: at offset 8 the bytes 08 and 09 give
    // 0908h.
    auto le16 = [](int at) { return uint16_t(at | (at + 1) << 8); };
    EXPECT_EQ(h.manufacturer, 0);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.encoding, 2);
    EXPECT_EQ(h.bits_per_pixel, 3);
    struct Number {
        const char* name;
        uint16_t value;
        int at;
    } numbers[] = {
        {"xmin", h.xmin, 4},
        {"ymin", h.ymin, 6},
        {"xmax", h.xmax, 8},
        {"ymax", h.ymax, 10},
        {"hdpi", h.hdpi, 12},
        {"vdpi", h.vdpi, 14},
        {"bytes_per_line", h.bytes_per_line, 66},
        {"palette_info", h.palette_info, 68},
        {"hscreen", h.hscreen, 70},
        {"vscreen", h.vscreen, 72},
    };
    for (const Number& n : numbers) EXPECT_EQ(n.value, le16(n.at)) << n.name;
    EXPECT_EQ(h.palette16.front(), 16);
    EXPECT_EQ(h.palette16.back(), 63);
    EXPECT_EQ(h.reserved, 64);
    EXPECT_EQ(h.planes, 65);
    EXPECT_EQ(h.filler.front(), 74);
    EXPECT_EQ(h.filler.back(), 127);

    // The way back covers the reserved and filler bytes too, as a lost byte would break the
    // equality.
    EXPECT_EQ(pcx_header_bytes(h), bytes);
}

TEST(PcxHeader, ANewHeaderIsAllZeroBytes) {
    std::array<uint8_t, kPcxHeaderSize> zero{};
    EXPECT_EQ(pcx_header_bytes(PcxHeader{}), zero);
}

} // namespace
