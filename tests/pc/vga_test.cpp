/*
 * Checks the emulated VGA from both ends: tests load planes, palette registers and the DAC through
 * ports or direct calls, then render a frame and compare its RGB pixels. In the 16-colour modes a
 * pixel's four plane bits form a colour number, the palette register of that number gives a DAC
 * index, and the DAC entry gives the colour. In mode 0x13 the byte at segment 0xA000 is the DAC
 * index itself. Rendering also depends on the video mode byte in the BIOS data area, so the
 * fixture sets that byte along with the device.
 */
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/vga_planar.h"

#include <gtest/gtest.h>

#include <random>

namespace {

uint32_t shown(uint8_t r, uint8_t g, uint8_t b) {
    // Widens a six-bit DAC level to eight bits by repeating its top two bits at the bottom, so 0
    // stays 0, 0x3F becomes 0xFF and 0x15 becomes 0x54 | 1 = 0x55.
    auto eight = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    return eight(r) << 16 | eight(g) << 8 | eight(b);
}

struct VgaTest : ::testing::Test {
    pc::Memory mem;
    pc::Vga vga{mem};

    void set_mode(uint8_t mode) {
        // The BIOS byte must name a graphics mode or render gives no picture; a test that calls
        // vga.set_mode directly leaves this byte as it was.
        mem.write8(pc::FarPtr{pc::map::kBiosDataSeg, pc::bda::kVideoMode}, mode);
        vga.set_mode(mode);
    }
    void put_planar_pixel(int x, int y, uint8_t colour) {
        for (int p = 0; p < 4; ++p) {
            uint8_t mask = uint8_t(0x80 >> (x % 8));
            uint8_t byte = vga.plane(p)[size_t(y * 80 + x / 8)];
            byte = (colour >> p) & 1 ? byte | mask : byte & ~mask;
            vga.out8(0x3C4, 2);
            vga.out8(0x3C5, uint8_t(1 << p));
            vga.write_planar(uint32_t(y * 80 + x / 8), &byte, 1);
        }
    }
    pc::Frame frame() {
        pc::Frame f;
        EXPECT_TRUE(vga.render(f));
        return f;
    }
};

TEST_F(VgaTest, ModesAndTheirGeometry) {
    EXPECT_TRUE(vga.supports(0x10));
    EXPECT_TRUE(vga.supports(0x12));
    EXPECT_TRUE(vga.supports(0x13));
    EXPECT_FALSE(vga.supports(0x03));
    EXPECT_FALSE(vga.supports(0x11));
    struct Case {
        uint8_t mode;
        int w, h;
    } cases[] = {{0x10, 640, 350}, {0x12, 640, 480}, {0x13, 320, 200}};
    for (auto c : cases) {
        set_mode(c.mode);
        pc::Frame f = frame();
        EXPECT_EQ(f.width, c.w);
        EXPECT_EQ(f.height, c.h);
        EXPECT_EQ(f.rgb.size(), size_t(c.w * c.h));
    }
}

TEST_F(VgaTest, NoPictureInTextMode) {
    set_mode(0x13);
    // The device itself stays in mode 0x13; changing the BIOS byte is enough to stop the picture.
    mem.write8(pc::FarPtr{pc::map::kBiosDataSeg, pc::bda::kVideoMode}, 0x03);
    pc::Frame f;
    EXPECT_FALSE(vga.render(f));
}

TEST_F(VgaTest, ModeSetClearsMemoryUnlessBitSevenIsSet) {
    set_mode(0x13);
    mem.write8(pc::FarPtr{0xA000, 100}, 9);
    set_mode(0x93 & 0x7F);
    EXPECT_EQ(mem.read8(pc::FarPtr{0xA000, 100}), 0);
    mem.write8(pc::FarPtr{0xA000, 100}, 9);
    // Called on the device directly, so bit 7 does not get into the BIOS mode byte.
    vga.set_mode(0x93);
    EXPECT_EQ(mem.read8(pc::FarPtr{0xA000, 100}), 9);

    set_mode(0x12);
    uint8_t b = 0xFF;
    // The map mask is 0x0F after the mode set, so this one write marks all four planes and the
    // loop below can check that each is cleared.
    vga.write_planar(5, &b, 1);
    set_mode(0x12);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vga.plane(p)[5], 0);
}

TEST_F(VgaTest, SixteenColourDefaultsAreTheEgaColours) {
    set_mode(0x12);
    // In these six-bit values bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add
    // 0x55. Colour 6 is 0x14, full red with weak green, which gives the brown 0xAA5500 where 6
    // would give 0xAAAA00.
    const uint8_t attr[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(vga.palette_register(uint8_t(k)), attr[k]) << k;
    for (int k = 0; k < 16; ++k) put_planar_pixel(k, 0, uint8_t(k));
    pc::Frame f = frame();
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f.rgb[size_t(k)], expected[k]) << k;
}

TEST_F(VgaTest, EgaModeShowsAllSixtyFourColours) {
    set_mode(0x10);
    // One pixel of colour 1 is enough, since the loop changes what register 1 points to and
    // renders again.
    put_planar_pixel(3, 2, 1);
    const uint8_t levels[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int v = 0; v < 64; ++v) {
        vga.set_palette_register(1, uint8_t(v));
        pc::Frame f = frame();
        // The bit worth two thirds counts 2 and the one worth a third counts 1. For v = 0x21 blue
        // is 2 and red is 1, so the pixel must be 0x5500AA.
        int r = ((v >> 2) & 1) * 2 + ((v >> 5) & 1), g = ((v >> 1) & 1) * 2 + ((v >> 4) & 1),
            b = (v & 1) * 2 + ((v >> 3) & 1);
        uint32_t want = uint32_t(levels[r]) << 16 | uint32_t(levels[g]) << 8 | levels[b];
        EXPECT_EQ(f.rgb[size_t(2 * 640 + 3)], want) << v;
    }
}

TEST_F(VgaTest, PlanarPixelsComeFromAllFourPlanes) {
    set_mode(0x12);
    // Pixel 9 of line 479: bit 6 of byte 1 of the row.
    put_planar_pixel(9, 479, 0x0B);
    uint8_t dac[3] = {0x3F, 0x20, 0x01};
    // Palette entry and DAC index differ from the colour number, so a renderer that skipped either
    // lookup would show another colour. The black neighbours show that no other bit of the byte
    // was touched.
    vga.set_palette_register(0x0B, 0x30);
    vga.set_dac_block(0x30, 1, dac);
    pc::Frame f = frame();
    EXPECT_EQ(f.rgb[size_t(479 * 640 + 9)], shown(0x3F, 0x20, 0x01));
    EXPECT_EQ(f.rgb[size_t(479 * 640 + 8)], 0u);
    EXPECT_EQ(f.rgb[size_t(479 * 640 + 10)], 0u);
}

// Pixel x of a picture `width` wide: its colour number from the planes.
uint8_t colour_number(const std::array<std::vector<uint8_t>, 4>& planes, size_t x) {
    uint8_t c = 0;
    // The leftmost pixel is the highest bit of its byte, and plane p supplies bit p of the number.
    for (int p = 0; p < 4; ++p) c |= uint8_t(((planes[p][x / 8] >> (7 - x % 8)) & 1) << p);
    return c;
}

TEST_F(VgaTest, EveryPixelOfAPictureShowsItsPlanesColourThroughThePalette) {
    std::mt19937 random(12);
    for (uint8_t mode : {0x10, 0x12}) {
        set_mode(mode);
        std::array<std::vector<uint8_t>, 4> planes;
        for (int p = 0; p < 4; ++p) {
            // Big enough for 480 lines; with 350 lines the picture uses the first 28000 bytes of
            // each plane.
            planes[p].resize(80 * 480);
            for (auto& b : planes[p]) b = uint8_t(random());
            vga.out8(0x3C4, 2);
            vga.out8(0x3C5, uint8_t(1 << p));
            vga.write_planar(0, planes[p].data(), planes[p].size());
        }
        // The values run from 3 to 108 and differ even in their low six bits, so no two colour
        // numbers share an entry. The expected pixel is looked up through the register as the
        // device holds it, because 108 is more than six bits.
        for (int k = 0; k < 16; ++k) vga.set_palette_register(uint8_t(k), uint8_t(k * 7 + 3));
        pc::Frame f = frame();
        for (size_t x = 0; x < f.rgb.size(); ++x) {
            auto dac = vga.dac(vga.palette_register(colour_number(planes, x)));
            ASSERT_EQ(f.rgb[x], shown(dac[0], dac[1], dac[2]))
                << "mode " << int(mode) << " pixel " << x;
        }
    }
}

TEST(VgaPlanar, WithAndWithoutVectorInstructionsAlike) {
    std::mt19937 random(7);
    std::array<uint32_t, 16> colour;
    for (auto& c : colour) c = random() & 0xFFFFFF;
    // The sizes cover nothing at all, both sides of a group of four bytes, an odd length and a
    // long run, so leftover bytes after any whole groups are tested too.
    for (size_t bytes : {0, 1, 3, 4, 5, 37, 1000}) {
        std::array<std::vector<uint8_t>, 4> planes;
        for (auto& p : planes) {
            p.resize(bytes);
            for (auto& b : p) b = uint8_t(random());
        }
        const pc::VgaPlanes at = {planes[0].data(), planes[1].data(), planes[2].data(),
                                  planes[3].data()};
        std::vector<uint32_t> fast(bytes * 8), portable(bytes * 8);
        pc::vga_planar_to_rgb(at, bytes, colour, fast.data());
        pc::vga_planar_to_rgb_portable(at, 0, bytes, colour, portable.data());
        for (size_t x = 0; x < bytes * 8; ++x) {
            // The fast version is checked against the plain bit formula first, so agreement with
            // the portable one cannot hide an error common to both.
            ASSERT_EQ(fast[x], colour[colour_number(planes, x)]) << bytes << " bytes, pixel " << x;
            ASSERT_EQ(portable[x], fast[x]) << bytes << " bytes, pixel " << x;
        }
    }
}

TEST_F(VgaTest, MapMaskChoosesThePlanes) {
    set_mode(0x12);
    EXPECT_EQ(vga.map_mask(), 0x0F);
    const uint8_t bytes[3] = {1, 2, 3};
    vga.out8(0x3C4, 2);
    // Mask 0x05 has bits 0 and 2 set, so planes 1 and 3 must keep their zeros.
    vga.out8(0x3C5, 0x05);
    vga.write_planar(10, bytes, 3);
    for (int p = 0; p < 4; ++p) {
        bool on = p == 0 || p == 2;
        EXPECT_EQ(vga.plane(p)[10], on ? 1 : 0) << p;
        EXPECT_EQ(vga.plane(p)[12], on ? 3 : 0) << p;
    }
    EXPECT_EQ(vga.in8(0x3C5), 0x05);
    // The end of a plane is the end of the write.
    vga.write_planar(pc::Vga::kPlaneSize - 1, bytes, 3);
    EXPECT_EQ(vga.plane(0)[pc::Vga::kPlaneSize - 1], 1);
    // Starting past the end must store nothing; the call has only to return.
    vga.write_planar(pc::Vga::kPlaneSize, bytes, 3);
}

TEST_F(VgaTest, DacThroughPortsAndBlockLoad) {
    set_mode(0x13);
    // The write index moves on after three values, so six bytes fill registers 200 and 201. 0xFF
    // is kept as 0x3F.
    vga.out8(0x3C8, 200);
    for (uint8_t v : {0x3F, 0x00, 0x15, 0x01, 0x02, 0xFF}) vga.out8(0x3C9, v);
    EXPECT_EQ(vga.dac(200), (std::array<uint8_t, 3>{0x3F, 0x00, 0x15}));
    EXPECT_EQ(vga.dac(201), (std::array<uint8_t, 3>{0x01, 0x02, 0x3F})) << "six bits kept";
    vga.out8(0x3C7, 201);
    EXPECT_EQ(vga.in8(0x3C9), 0x01);
    EXPECT_EQ(vga.in8(0x3C9), 0x02);
    EXPECT_EQ(vga.in8(0x3C9), 0x3F);

    const uint8_t block[6] = {0x10, 0x20, 0x30, 0x3F, 0x3F, 0x3F};
    vga.set_dac_block(254, 3, block); // the third would be register 256
    EXPECT_EQ(vga.dac(254), (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));
    EXPECT_EQ(vga.dac(255), (std::array<uint8_t, 3>{0x3F, 0x3F, 0x3F}));

    // Offset 321 is the second pixel of the second line, 320 bytes to a line.
    mem.write8(pc::FarPtr{0xA000, 320 + 1}, 254);
    pc::Frame f = frame();
    EXPECT_EQ(f.rgb[321], shown(0x10, 0x20, 0x30));
    // The literal checks the widening without relying on shown: 0x10, 0x20 and 0x30 become 0x41,
    // 0x82 and 0xC3.
    EXPECT_EQ(f.rgb[321], 0x4182C3u);
}

TEST_F(VgaTest, TwoFiftySixColourDefaults) {
    set_mode(0x13);
    EXPECT_EQ(vga.dac(0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(vga.dac(6), (std::array<uint8_t, 3>{0x2A, 0x15, 0x00}));
    EXPECT_EQ(vga.dac(15), (std::array<uint8_t, 3>{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(vga.dac(16), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(vga.dac(31), (std::array<uint8_t, 3>{0x3F, 0x3F, 0x3F}));
    EXPECT_EQ(vga.dac(32), (std::array<uint8_t, 3>{0, 0, 0x3F}));
    EXPECT_EQ(vga.dac(40), (std::array<uint8_t, 3>{0x3F, 0, 0}));
    EXPECT_EQ(vga.dac(48), (std::array<uint8_t, 3>{0, 0x3F, 0}));
    // From 32 to 247 the table holds nine runs of 24 hues, each starting at blue. 104 is 32 + 3 *
    // 24, the start of the fourth run, and 247 is the last entry before the black ones.
    EXPECT_EQ(vga.dac(104), (std::array<uint8_t, 3>{0, 0, 0x1C}));
    EXPECT_EQ(vga.dac(247), (std::array<uint8_t, 3>{0x0B, 0x0C, 0x10}));
    EXPECT_EQ(vga.dac(248), (std::array<uint8_t, 3>{0, 0, 0}));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(vga.palette_register(uint8_t(k)), k);
}

TEST_F(VgaTest, AttributeControllerPorts) {
    set_mode(0x12);
    // Port 0x3C0 takes an index and a value in turn, so the flip-flop must be reset for the first
    // write to count as an index.
    vga.reset_attribute_flipflop();
    vga.out8(0x3C0, 0x06);
    vga.out8(0x3C0, 0x06);
    EXPECT_EQ(vga.palette_register(6), 0x06);
    // Colour plane enable: only plane 0 takes part.
    vga.out8(0x3C0, 0x12);
    vga.out8(0x3C0, 0x01);
    // This goes through ports 0x3C4 and 0x3C5 and so leaves the index and value order of 0x3C0
    // undisturbed. Colour 6 is binary 0110, and with plane 0 alone enabled nothing of it remains.
    put_planar_pixel(0, 0, 0x06);
    pc::Frame f = frame();
    EXPECT_EQ(f.rgb[0], 0u) << "colour 6 seen as colour 0";
    vga.out8(0x3C0, 0x06);
    EXPECT_EQ(vga.in8(0x3C1), 0x06);
}

} // namespace
