/*
 * Takes pictures made in code through the PNG to PCX conversion and judges the result by what
 * diaschau's own loader leaves in video memory. convert() saves a picture as in.png and runs the
 * converter on it; shown() then loads out.pcx into a new machine and turns video memory back into
 * a frame that can be compared with the source. Since each convert() deletes the old out.pcx
 * first, shown() needs a conversion that succeeded just before it. The bare file names match the
 * paths under `dir` only while that folder is the working directory.
 */
#include "host/headless/snapshot.h"
#include "slideshow/fastpcx.h"
#include "tests/slideshow/show_fixture.h"
#include "tools/pcx/pcx_convert.h"

#include <cmath>
#include <sstream>

using namespace slideshow_test;

namespace {

// A picture whose pixels take `colours` (0x00RRGGBB) in blocks with single
// pixels here and there, plain enough for diaschau to hold.
pc::Frame pattern(int w, int h, const std::vector<uint32_t>& colours) {
    pc::Frame f{w, h, std::vector<uint32_t>(size_t(w) * h)};
    // At 320 wide a block is 4x1 pixels, so the index x / 4 + 3y runs past 255 and 256 colours all
    // get used. The larger sizes take 64x40 blocks, whose long runs pack well; at 640x350 the
    // highest index is 9 + 24 + 5 = 38, so at most 39 colours of a longer list appear.
    const int bw = w == 320 ? 4 : 64, bh = w == 320 ? 1 : 40;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool speck = x % bw == 3 && y % 8 == 0;
            size_t k = size_t(x / bw + y / bh * 3 + (speck ? 5 : 0)) % colours.size();
            f.rgb[size_t(y) * w + x] = colours[k];
        }
    return f;
}

// A file that cannot be opened gives an empty vector, not an error, so the tests assert that the
// conversion succeeded before they compare bytes.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ConvertTest : ShowFolder {
    std::string out_text, err_text;

    // Returns the converter's exit code and keeps its two texts for the test to search. An empty
    // `t` leaves the choice of format to the picture's size.
    int convert(const pc::Frame& picture, std::optional<pcx::Target> t, bool dither = true) {
        EXPECT_EQ(host::write_png(picture, (dir / "in.png").string()), "");
        // Without this a refused conversion would leave the file of the one before, and the checks
        // that out.pcx does not exist would fail.
        fs::remove(dir / "out.pcx");
        std::ostringstream out, err;
        int code = pcx::convert_file("in.png", "out.pcx", t, dither, out, err);
        out_text = out.str(), err_text = err.str();
        return code;
    }

    // out.pcx as diaschau shows it, read back as colours: each pixel's colour
    // number in video memory through the file's palette.
    pc::Frame shown(uint8_t expected_mode) {
        machine();
        // A wrong result or mode is only recorded here; the reading below goes on with the size
        // and memory layout of the expected mode.
        EXPECT_EQ(slideshow::FASTPCX(*m, "OUT.PCX"), slideshow::PCX_SHOWN);
        EXPECT_EQ(m->video.mode(), expected_mode);
        slideshow::PcxLayout layout = slideshow::pcx_layout(*m, "OUT.PCX");
        // pcx_layout hands back an open handle along with the palette, and only the palette is
        // needed from here on.
        m->files.close(layout.handle);
        const auto& pal = layout.palette;
        auto colour = [&](uint8_t k) {
            return uint32_t(pal[3 * k]) << 16 | uint32_t(pal[3 * k + 1]) << 8 | pal[3 * k + 2];
        };
        pc::Frame f;
        f.width = expected_mode == 0x13 ? 320 : 640;
        f.height = expected_mode == 0x13 ? 200 : expected_mode == 0x12 ? 480 : 350;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                uint8_t k = 0;
                if (expected_mode == 0x13) {
                    k = m->mem.read8(pc::FarPtr{0xA000, uint16_t(y * 320 + x)});
                } else {
                    // In the 16-colour modes each plane holds one bit of the colour number, 80
                    // bytes to a row, the leftmost pixel in bit 7. Pixel (10, 1) is bit 5 of byte
                    // 81 in each plane, and plane p supplies bit p of k.
                    for (int p = 0; p < 4; ++p)
                        k |= uint8_t((m->vga.plane(p)[size_t(y * 80 + x / 8)] >> (7 - x % 8) & 1)
                                     << p);
                }
                f.rgb.push_back(colour(k));
            }
        return f;
    }
};

// The colours cannot repeat for n up to 2^24: multiplying by an odd number is one-to-one in the
// low 24 bits, and the XOR with the seed keeps it so. The first colour is the seed itself.
std::vector<uint32_t> distinct_colours(size_t n, uint32_t seed) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back((uint32_t(i) * 2654435761u ^ seed) & 0xFFFFFF);
    return out;
}

TEST_F(ConvertTest, FewColoursComeBackExactly) {
    // Each channel is a multiple of 55h, so the EGA can hold these nine without rounding and the
    // comparison can be exact.
    const std::vector<uint32_t> ega = {0x000000, 0xFFFFFF, 0x55AAFF, 0xAA0055, 0x00FF00,
                                       0x5555AA, 0xFFAA00, 0xAAAAAA, 0x0000AA};
    struct Case {
        pcx::Target target;
        int w, h;
        std::vector<uint32_t> colours;
        uint8_t mode;
    } cases[] = {
        {pcx::Target::Vga256, 320, 200, distinct_colours(256, 0x123456), 0x13},
        {pcx::Target::Vga256, 320, 200, distinct_colours(2, 0x0F0F0F), 0x13},
        {pcx::Target::Vga16, 640, 480, distinct_colours(16, 0x654321), 0x12},
        {pcx::Target::Ega16, 640, 350, ega, 0x10},
    };
    for (const auto& c : cases) {
        pc::Frame picture = pattern(c.w, c.h, c.colours);
        ASSERT_EQ(convert(picture, c.target), 0) << err_text;
        EXPECT_EQ(shown(c.mode).rgb, picture.rgb) << pcx::target_info(c.target).name;
        // The comma matters: a reduced picture is reported as "256 colours chosen from", which
        // this search must not accept.
        EXPECT_NE(out_text.find(std::to_string(c.colours.size()) + " colours,"), std::string::npos)
            << out_text;
        // Without an option the size chooses the same format.
        ASSERT_EQ(convert(picture, std::nullopt), 0) << err_text;
        EXPECT_NE(out_text.find(pcx::target_info(c.target).name), std::string::npos) << out_text;
    }
}

// Red grows with x, green with y and blue with both. With a `band`, the rows from it down are one
// plain colour, but green still climbs at the rate of the full height: 100 rows of 480 reach only
// 99 * 255 / 479 = 52. Both sides must be at least 2 pixels, because of the divisions.
pc::Frame gradient(int w, int h, int band = 0) {
    pc::Frame f{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.rgb.push_back(band && y >= band ? 0x0055AA
                                              : uint32_t(x * 255 / (w - 1)) << 16 |
                                                    uint32_t(y * 255 / (h - 1)) << 8 |
                                                    uint32_t((x + y) * 255 / (w + h - 2)));
    return f;
}

// The mean distance of two pictures' colours as the eye sees them from a
// little way off: each pixel averaged with the 5 x 5 around it.
double seen_distance(const pc::Frame& a, const pc::Frame& b) {
    // The window is cut off at the picture's edges, so a corner averages 9 pixels and not 25.
    // Black and white pixels in a checkerboard average 122 or 133 inside the picture, close to a
    // flat grey of 127, though no single pixel is near it.
    auto seen = [](const pc::Frame& f, int x, int y, int shift) {
        double sum = 0;
        int n = 0;
        for (int sy = std::max(y - 2, 0); sy <= std::min(y + 2, f.height - 1); ++sy)
            for (int sx = std::max(x - 2, 0); sx <= std::min(x + 2, f.width - 1); ++sx, ++n)
                sum += f.rgb[size_t(sy) * size_t(f.width) + size_t(sx)] >> shift & 0xFF;
        return sum / n;
    };
    // For each pixel this is the straight-line distance between the two averaged colours in RGB,
    // and the result is its mean. The loops follow a's size, so b must be as large.
    double total = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            double d2 = 0;
            for (int shift : {0, 8, 16})
                d2 += std::pow(seen(a, x, y, shift) - seen(b, x, y, shift), 2);
            total += std::sqrt(d2);
        }
    return total / (double(a.width) * a.height);
}

TEST_F(ConvertTest, ManyColoursAreReducedCloseToThePicture) {
    // The variable hides the function of the same name, even in its own initializer, hence the
    // `::`.
    const pc::Frame gradient = ::gradient(320, 200);
    ASSERT_EQ(convert(gradient, pcx::Target::Vga256, false), 0) << err_text;
    EXPECT_NE(out_text.find("256 colours chosen from"), std::string::npos) << out_text;
    std::vector<uint8_t> first = slurp("out.pcx");
    pc::Frame result = shown(0x13);
    int worst = 0;
    // The bound holds for every channel of every pixel, not for the mean. It is measured without
    // dithering, which sets pixels to colours further off on purpose.
    for (size_t i = 0; i < result.rgb.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int(result.rgb[i] >> shift & 0xFF) -
                                             int(gradient.rgb[i] >> shift & 0xFF)));
    EXPECT_LE(worst, 24);

    // convert() has deleted the first file by now, so the bytes compared come from a second,
    // separate run.
    ASSERT_EQ(convert(gradient, pcx::Target::Vga256, false), 0);
    EXPECT_EQ(slurp("out.pcx"), first) << "the same picture gives the same file";
    ASSERT_EQ(convert(gradient, pcx::Target::Vga256), 0);
    first = slurp("out.pcx");
    ASSERT_EQ(convert(gradient, pcx::Target::Vga256), 0);
    EXPECT_EQ(slurp("out.pcx"), first) << "the same picture gives the same file, dithered too";
}

// Gradients dithered come closer to the picture as it is seen than the
// bands of the nearest colours, in every screen format.
TEST_F(ConvertTest, DitheredGradientsComeCloserAsSeen) {
    const struct {
        pcx::Target target;
        pc::Frame picture;
        uint8_t mode;
    } cases[] = {
        {pcx::Target::Vga256, gradient(320, 200), 0x13},
        // Plain below a band of gradient, so that diaschau can hold it dithered.
        {pcx::Target::Vga16, gradient(640, 480, 100), 0x12},
        {pcx::Target::Ega16, gradient(640, 350, 100), 0x10},
    };
    for (const auto& c : cases) {
        const char* name = pcx::target_info(c.target).name;
        ASSERT_EQ(convert(c.picture, c.target, false), 0) << name << ": " << err_text;
        const double banded = seen_distance(shown(c.mode), c.picture);
        ASSERT_EQ(convert(c.picture, c.target), 0) << name << ": " << err_text;
        // Had the converter fallen back to writing without dithering, both distances would measure
        // the same kind of picture and the comparison below would say nothing about dithering.
        EXPECT_EQ(out_text.find("not dithered"), std::string::npos) << out_text;
        const double dithered = seen_distance(shown(c.mode), c.picture);
        EXPECT_LT(dithered, 0.7 * banded) << name << ": " << dithered << " against " << banded;
    }
}

// A picture that diaschau could not hold dithered is written without, and
// the output says so.
TEST_F(ConvertTest, WhatDiaschauCannotHoldDitheredIsWrittenWithout) {
    // The gradient fills the whole height here, without the plain part that lets the test above
    // stay dithered. Falling back still counts as success, with code 0.
    ASSERT_EQ(convert(gradient(640, 480), pcx::Target::Vga16), 0) << err_text;
    EXPECT_NE(out_text.find("; not dithered: dithered it needed "), std::string::npos) << out_text;
    EXPECT_LE(pcx::data_region(slurp("out.pcx")), size_t(slideshow::NMAXDATA));
}

TEST_F(ConvertTest, EgaColoursAreTheNearestOfTheSixtyFour) {
    // 0x404040 is nearer 0x555555 than black; 0xD0 nearer AAh than FFh.
    pc::Frame picture = pattern(640, 350, {0x404040, 0xD00010, 0x000000});
    // Without dithering each pixel takes its own nearest level: 40h is 21 from 55h and 64 from 0,
    // D0h is 38 from AAh and 47 from FFh. The expected picture is the same pattern with the
    // colours swapped one for one.
    ASSERT_EQ(convert(picture, pcx::Target::Ega16, false), 0) << err_text;
    pc::Frame result = shown(0x10);
    EXPECT_EQ(result.rgb, pattern(640, 350, {0x555555, 0xAA0000, 0x000000}).rgb);

    // More than 16 EGA colours: every one chosen is an EGA colour.
    std::vector<uint32_t> many;
    // Each pair of bits in k picks one channel's level of 0, 55h, AAh or FFh: k = 27 gives red 3,
    // green 2 and blue 1, which is 0xFFAA55.
    for (uint32_t k = 0; k < 64; ++k)
        many.push_back((k & 3) * 0x55 << 16 | (k >> 2 & 3) * 0x55 << 8 | (k >> 4) * 0x55);
    ASSERT_EQ(convert(pattern(640, 350, many), pcx::Target::Ega16), 0) << err_text;
    // The assertion stops at the first wrong pixel instead of reporting up to 224,000 of them.
    for (uint32_t c : shown(0x10).rgb)
        for (int shift : {0, 8, 16}) ASSERT_EQ((c >> shift & 0xFF) % 0x55, 0u) << std::hex << c;
}

TEST_F(ConvertTest, RefusesWhatDiaschauCannotShow) {
    struct Case {
        int w, h;
        std::optional<pcx::Target> target;
        const char* says;
    } cases[] = {
        {321, 200, pcx::Target::Vga256, "the picture is 321x200, VGA 320x200x256 needs 320x200"},
        {640, 480, pcx::Target::Ega16, "the picture is 640x480, EGA 640x350x16 needs 640x350"},
        {800, 600, std::nullopt, "in.png is 800x600; diaschau shows 320x200"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convert(pattern(c.w, c.h, {0, 0xFFFFFF}), c.target), 1);
        EXPECT_NE(err_text.find(c.says), std::string::npos) << err_text;
        EXPECT_FALSE(fs::exists(dir / "out.pcx"));
    }

    // Noise in 16 colours needs far more than 64 KB of image data.
    pc::Frame noise{640, 480, {}};
    // A fixed generator, wrapping at 32 bits, makes the same noise on each run; its first step
    // gives 6, the grey 0x666666. There are only 16 greys, so the colours fit and size alone is
    // the reason to refuse: four planes of 38,400 bytes, which run-length packing hardly shortens.
    uint32_t r = 1;
    for (int i = 0; i < 640 * 480; ++i) {
        r = r * 1103515245u + 12345u;
        noise.rgb.push_back((r >> 16 & 15) * 0x111111);
    }
    EXPECT_EQ(convert(noise, pcx::Target::Vga16), 1);
    EXPECT_NE(err_text.find("diaschau holds at most 65516"), std::string::npos) << err_text;
    EXPECT_FALSE(fs::exists(dir / "out.pcx"));

    // These call the converter directly, since convert() would supply a valid in.png. A file that
    // is not there gives 2, one that can be read but is no picture gives 1.
    std::ostringstream out, err;
    EXPECT_EQ(pcx::convert_file("missing.png", "out.pcx", std::nullopt, true, out, err), 2);
    EXPECT_NE(err.str().find("missing.png"), std::string::npos);
    write("fake.png", std::string("not a picture"));
    EXPECT_EQ(pcx::convert_file("fake.png", "out.pcx", std::nullopt, true, out, err), 1);
    EXPECT_FALSE(fs::exists(dir / "out.pcx"));
}

} // namespace
