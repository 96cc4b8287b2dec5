/*
 * The screen routines are driven here without files: PCX data and palettes are built in memory,
 * handed to the decoders and then compared with video memory, the planes and the registers. A mode
 * routine must run before its decoder, VGA13MODE before VGA13SHOW, VGA12INIT before VGA12SHOW and
 * EGA10INIT before EGA10SHOW. The linear decoder writes one byte a pixel at A000:0000, while the
 * planar ones handle lines of four plane rows, 80 bytes each.
 */
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "slideshow/pcx_screen.h"
#include "tools/pcx/pcx_writer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace slideshow;

namespace {

struct PcxScreenTest : ::testing::Test {
    // Declared before m, which is built on it: members are made in this order and destroyed in the
    // reverse one.
    host::HeadlessHost host;
    pc::Machine m{host, config()};

    static pc::MachineConfig config() {
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        return cfg;
    }
    uint8_t pixel(uint32_t offset) { return m.mem.read8(pc::FarPtr{0xA000, 0}.linear() + offset); }
    // Byte `b` of plane row `p` in line `y`.
    uint8_t planar(int p, int y, int b) { return m.vga.plane(p)[size_t(y * 80 + b)]; }
};

// Planar data of `lines` complete lines: line y, plane p, byte b holds
// (y + p * 7 + b) & 0x3F, each as a literal.
std::vector<uint8_t> planar_lines(int lines) {
    std::vector<uint8_t> d;
    // A line is 4 * 80 = 320 bytes. The mask keeps the values below C0h, where run markers begin.
    for (int y = 0; y < lines; ++y)
        for (int p = 0; p < 4; ++p)
            for (int b = 0; b < 80; ++b) d.push_back(uint8_t((y + p * 7 + b) & 0x3F));
    return d;
}

TEST_F(PcxScreenTest, LinearDecoderRuns) {
    struct Case {
        std::vector<uint8_t> data;
        std::vector<uint8_t> pixels; // from offset 0
    } cases[] = {
        {{0xC3, 0x07, 0x05}, {7, 7, 7, 5, 0}},
        {{0xC0, 0x09, 0x01}, {1, 0}},             // a run of none writes nothing
        {{0x05, 0xC4}, {5, 0, 0}},                // a marker without its value ends the data
        {{0xC1, 0xC5, 0x02}, {0xC5, 2, 0}},       // a marked single byte of C0h and above
        {{0xFF, 0x11, 0x22}, {0x11, 0x11, 0x11}}, // 63 copies
        {{}, {0}},
    };
    for (const auto& c : cases) {
        // VGA13MODE does nothing to the screen when the mode is already set, so set_mode follows
        // it to give every case a blank screen.
        VGA13MODE(m);
        m.video.set_mode(0x13);
        VGA13SHOW(m, c.data);
        // The zero at the end of most lists checks that the decoder wrote nothing past its last
        // pixel.
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(pixel(uint32_t(i)), c.pixels[i]) << i;
    }
    // The last case above had no data and left the screen blank; 63 is the longest run a marker
    // can hold, so pixel 62 is its last.
    VGA13SHOW(m, std::vector<uint8_t>{0xFF, 0x11});
    EXPECT_EQ(pixel(62), 0x11);
    EXPECT_EQ(pixel(63), 0);
}

TEST_F(PcxScreenTest, LinearDecoderStopsAtTheVisibleScreen) {
    VGA13MODE(m);
    // Marks the rest of the 64 KB segment behind the 320 * 200 visible bytes; a decoder that ran
    // on would overwrite the 55h.
    m.mem.fill(pc::FarPtr{0xA000, 64000}, 0x55, 1536);
    std::vector<uint8_t> data;
    // 63,990 pixels of 1, a run of 63 that crosses the 64,000th, then the
    // byte before a palette and a long run after it.
    for (int i = 0; i < 63990 / 63; ++i) data.insert(data.end(), {0xFF, 0x01});
    // 1015 runs of 63 make 63,945 pixels and 45 literals bring them to 63,990. Ten pixels of the
    // next run still fit.
    for (int i = 0; i < 63990 % 63; ++i) data.push_back(0x01);
    data.insert(data.end(), {0xFF, 0x02, 0x0C, 0xFF, 0x03, 0xFF, 0x03});
    VGA13SHOW(m, data);
    EXPECT_EQ(pixel(63989), 1);
    EXPECT_EQ(pixel(63990), 2);
    EXPECT_EQ(pixel(63999), 2);
    for (uint32_t off = 64000; off < 65536; ++off) ASSERT_EQ(pixel(off), 0x55) << off;
    // The first byte behind the segment, in case the long runs go on beyond it.
    EXPECT_EQ(m.mem.read8(0xB0000), 0);
}

TEST_F(PcxScreenTest, PlanarDecoderPaintsAllLines) {
    VGA12INIT(m);
    std::vector<uint8_t> data = planar_lines(479);
    // The last line: 319 literals, then a run that completes it.
    std::vector<uint8_t> last = planar_lines(480);
    // Takes the last 320 bytes of the 480 lines without the final one, which follows as a run of
    // one.
    data.insert(data.end(), last.end() - 320, last.end() - 1);
    data.insert(data.end(), {0xC1, last.back()});
    VGA12SHOW(m, data);
    for (int y : {0, 1, 240, 478, 479})
        for (int p = 0; p < 4; ++p)
            for (int b : {0, 40, 79})
                ASSERT_EQ(planar(p, y, b), (y + p * 7 + b) & 0x3F) << y << p << b;
    EXPECT_EQ(m.vga.map_mask(), 0x08) << "left at plane 3";
}

TEST_F(PcxScreenTest, PlanarDecoderLeavesAnIncompleteLineUndrawn) {
    VGA12INIT(m);
    std::vector<uint8_t> data = planar_lines(3);
    data.resize(data.size() - 1);
    VGA12SHOW(m, data);
    EXPECT_EQ(planar(0, 1, 0), 1);
    EXPECT_EQ(planar(3, 1, 79), (1 + 21 + 79) & 0x3F);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(planar(p, 2, 0), 0) << p;
}

TEST_F(PcxScreenTest, PlanarRunIsCutAtTheEndOfTheLine) {
    VGA12INIT(m);
    std::vector<uint8_t> data(310, 0x01);
    data.insert(data.end(), {0xD4, 0x2A}); // 20 bytes, 10 of them fit
    data.push_back(0x07);                  // starts the next line
    // With the 07h before them these make 320 bytes, as an incomplete line would not be drawn.
    data.insert(data.end(), 319, 0x03);
    VGA12SHOW(m, data);
    EXPECT_EQ(planar(3, 0, 69), 0x01);
    for (int b = 70; b < 80; ++b) EXPECT_EQ(planar(3, 0, b), 0x2A) << b;
    EXPECT_EQ(planar(0, 1, 0), 0x07);
    EXPECT_EQ(planar(0, 1, 1), 0x03);
    EXPECT_EQ(planar(3, 1, 79), 0x03);
}

TEST_F(PcxScreenTest, EveryPlanarDecodeStartsAtTheTop) {
    VGA12INIT(m);
    VGA12SHOW(m, std::vector<uint8_t>(320, 0x11));
    VGA12SHOW(m, std::vector<uint8_t>(320, 0x22));
    EXPECT_EQ(planar(0, 0, 0), 0x22);
    EXPECT_EQ(planar(0, 1, 0), 0x00);
}

TEST_F(PcxScreenTest, EgaLinesBelowTheScreenAreDropped) {
    EGA10INIT(m);
    EXPECT_EQ(m.video.mode(), 0x10);
    // Two lines more than the 350 of the mode; memory for them exists, so a decoder without a
    // limit would leave them in the planes.
    std::vector<uint8_t> data = planar_lines(352);
    EGA10SHOW(m, data);
    EXPECT_EQ(planar(1, 349, 5), (349 + 7 + 5) & 0x3F);
    EXPECT_EQ(planar(1, 350, 5), 0);
    EXPECT_EQ(planar(1, 351, 5), 0);
}

TEST_F(PcxScreenTest, ModeRoutinesSetTheirModeOnce) {
    VGA12INIT(m);
    EXPECT_EQ(m.video.mode(), 0x12);
    VGA12SHOW(m, std::vector<uint8_t>(320, 0x11));
    // The routine leaves a screen alone that is already in its mode; only a real change of mode
    // clears it, as EGA10INIT shows next.
    VGA12INIT(m);
    EXPECT_EQ(planar(0, 0, 0), 0x11) << "second call leaves the screen";
    EGA10INIT(m);
    EXPECT_EQ(m.video.mode(), 0x10);
    EXPECT_EQ(planar(0, 0, 0), 0x00);
    VGA13MODE(m);
    m.mem.write8(pc::FarPtr{0xA000, 7}, 9);
    VGA13MODE(m);
    EXPECT_EQ(pixel(7), 9);
    TXTMODE(m);
    EXPECT_EQ(m.video.mode(), 0x03);
    EXPECT_TRUE(m.video.is_text_mode());
}

TEST_F(PcxScreenTest, VgaPaletteShiftsInPlaceAndLoadsTheDac) {
    VGA12INIT(m);
    std::vector<uint8_t> pal(48, 0xFF);
    SETVGAPAL(m, pal.data(), 16);
    // The caller's buffer itself is changed, FFh to 3Fh: whoever needs the original values must
    // copy them first.
    EXPECT_EQ(pal, std::vector<uint8_t>(48, 0x3F));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.vga.dac(uint8_t(k)), (std::array<uint8_t, 3>{63, 63, 63}));
    EXPECT_EQ(m.vga.dac(16), (std::array<uint8_t, 3>{0x00, 0x15, 0x00})) << "beyond 15 untouched";

    VGA13MODE(m);
    std::vector<uint8_t> pal256(768);
    for (int i = 0; i < 768; ++i) pal256[size_t(i)] = uint8_t(i * 7);
    SETVGAPAL(m, pal256.data(), 256);
    // The last byte: 767 * 7 = 5369, cut to eight bits 249, and 249 >> 2 = 62.
    EXPECT_EQ(pal256[3 * 255 + 2], uint8_t(((3 * 255 + 2) * 7) & 0xFF) >> 2);
    EXPECT_EQ(m.vga.dac(255)[2], pal256[3 * 255 + 2]);
}

// A 16-colour picture shows its own palette: colours 6 and 8 to 15 too,
// which the mode set points at DAC registers 20 and 56 to 63.
TEST_F(PcxScreenTest, SixteenColourPaletteReachesEveryColour) {
    VGA12INIT(m);
    std::vector<uint8_t> pal(48);
    for (int k = 0; k < 16; ++k)
        pal[size_t(3 * k)] = pal[size_t(3 * k + 1)] = uint8_t(255 - 16 * k),
                       pal[size_t(3 * k + 2)] = uint8_t(16 * k);
    // A copy, because SETVGAPAL shifts the buffer it is given.
    const std::vector<uint8_t> given = pal;
    SETVGAPAL(m, pal.data(), 16);
    // Line 0: pixel k in colour k, for k = 0 to 15 (two bytes a plane row).
    std::vector<uint8_t> line(320, 0);
    // Bit p of the colour goes into plane p, the leftmost pixel into the highest bit. Plane 0 gets
    // 55 55, plane 3 gets 00 FF.
    for (int x = 0; x < 16; ++x)
        for (int p = 0; p < 4; ++p)
            if ((x >> p) & 1) line[size_t(p * 80 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    std::vector<uint8_t> data;
    // The line has to be encoded: the FFh of plane 3 would be read as a run marker if it stood
    // there as it is.
    pcx::encode_row(line.data(), line.size(), data);
    VGA12SHOW(m, data);
    pc::Frame f;
    ASSERT_TRUE(m.vga.render(f));
    for (int k = 0; k < 16; ++k) {
        // Widens the six DAC bits to eight by repeating the top two at the bottom, so 63 becomes
        // 252 + 3 = 255 and 59 becomes 239.
        auto six = [&](int c) {
            uint32_t v = given[size_t(3 * k + c)] >> 2;
            return (v << 2) | (v >> 4);
        };
        EXPECT_EQ(f.rgb[size_t(k)], six(0) << 16 | six(1) << 8 | six(2)) << "colour " << k;
    }
}

TEST_F(PcxScreenTest, EgaPaletteValues) {
    struct Case {
        uint8_t r, g, b, value;
    } cases[] = {{0x40, 0x80, 0xC0, 0x2B}, {0xAA, 0x55, 0x00, 0x14}, {0xFF, 0xFF, 0xFF, 0x3F},
                 {0x3F, 0x3F, 0x3F, 0x00}, {0x00, 0x00, 0xFF, 0x09}, {0xC0, 0x00, 0x00, 0x24}};
    // The first case by hand: red 40h is level 1 and gives 20h, green 80h level 2 gives 02h, blue
    // C0h level 3 gives 01h and 08h, together 2Bh.
    for (auto c : cases) EXPECT_EQ(ega_palette_value(c.r, c.g, c.b), c.value);

    EGA10INIT(m);
    std::vector<uint8_t> pal(48);
    for (int k = 0; k < 16; ++k)
        pal[size_t(3 * k)] = uint8_t(k * 16), pal[size_t(3 * k + 2)] = uint8_t(255 - k * 16);
    const std::vector<uint8_t> given = pal;
    SETEGAPAL(m, pal.data());
    EXPECT_EQ(pal, given) << "the buffer is not changed";
    // Unlike SETVGAPAL this one works on the full eight-bit values and stores its results in the
    // palette registers.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.vga.palette_register(uint8_t(k)),
                  ega_palette_value(given[size_t(3 * k)], 0, given[size_t(3 * k + 2)]));
}

} // namespace
