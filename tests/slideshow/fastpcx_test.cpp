/*
 * FASTPCX is run here on files written into a scratch folder, and its effects are read back from
 * the emulated PC. A test builds a header, adds data and perhaps a palette, writes the file, calls
 * FASTPCX and compares the returned status, the video mode, the DAC or palette registers and the
 * screen memory. Pictures that are too large go through m->run instead of a plain call, because
 * there FASTPCX ends the program with code 1 and does not come back to its caller.
 */
#include "show_fixture.h"
#include "slideshow/fastpcx.h"

using namespace slideshow;
using namespace slideshow_test;

namespace {

// The base SetUp goes first because it makes the folder and changes into it; machine() then builds
// the PC that the tests reach through m.
struct FastpcxTest : ShowFolder {
    void SetUp() override {
        ShowFolder::SetUp();
        machine();
    }
    // In the 320x200 mode a pixel is one byte from A000:0000 on, so the offset is y * 320 + x.
    uint8_t pixel(uint32_t offset) { return m->mem.read8(pc::FarPtr{0xA000, 0}.linear() + offset); }
};

// Fills up with zero bytes to `size`; a longer vector would be cut, but the callers pass 128-byte
// headers.
std::vector<uint8_t> padded(std::vector<uint8_t> v, size_t size) {
    v.resize(size, 0);
    return v;
}

TEST_F(FastpcxTest, Statuses) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    // Eleven bytes: the 0x0A of a PCX file, xmax 319 as 3F 01, and ymax broken off after its low
    // byte. It counts as a PCX file whose format cannot be used, whereas an empty file is not
    // taken for PCX at all.
    std::vector<uint8_t> short_pcx = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0x3F, 0x01, 0xC7};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
    } cases[] = {
        {"gif.gif", gif, PCX_NOT_PCX},
        {"empty.pcx", {}, PCX_NOT_PCX},
        {"short.pcx", short_pcx, PCX_UNSUPPORTED},
        {"big.pcx", padded(pcx_header_only(8, 799, 599), 2000), PCX_UNSUPPORTED},
        {"vga8bit.pcx", padded(pcx_header_only(8, 639, 479), 2000), PCX_UNSUPPORTED},
        {"cga.pcx", padded(pcx_header_only(1, 319, 199), 2000), PCX_UNSUPPORTED},
        {"ega200.pcx", padded(pcx_header_only(1, 639, 199), 2000), PCX_UNSUPPORTED},
        {"v256.pcx", padded(pcx_header_only(8, 319, 199), 2000), PCX_SHOWN},
        {"v16.pcx", padded(pcx_header_only(1, 639, 479), 2000), PCX_SHOWN},
        {"e16.pcx", padded(pcx_header_only(1, 639, 349), 2000), PCX_SHOWN},
    };
    for (const auto& c : cases) write(c.name, c.bytes);
    // Over and over: every path that opens the file closes it again.
    for (int round = 0; round < 30; ++round) {
        EXPECT_EQ(FASTPCX(*m, "MISSING.PCX"), PCX_NOT_OPENED);
        EXPECT_EQ(FASTPCX(*m, "NODIR\\X.PCX"), PCX_NOT_OPENED);
        for (const auto& c : cases) ASSERT_EQ(FASTPCX(*m, c.name), c.status) << c.name;
    }
    // The order of the cases matters here: e16.pcx with its 350 lines comes last, after the
    // pictures for modes 13h and 12h.
    EXPECT_EQ(m->video.mode(), 0x10) << "the last picture's mode";
}

TEST_F(FastpcxTest, TwoFiftySixColourFileOfTwentyThousandBytes) {
    std::vector<uint8_t> file = pcx_header_only(8, 319, 199);
    // The remainder stays below C0h, so each byte is a literal and gives exactly one pixel: 19,104
    // bytes, 19,104 pixels.
    for (int i = 0; i < 19104; ++i) file.push_back(uint8_t(i % 0xC0));
    for (int i = 0; i < 768; ++i) file.push_back(uint8_t(255 - i % 256));
    ASSERT_EQ(file.size(), 20000u);
    write("bild.pcx", file);
    EXPECT_EQ(FASTPCX(*m, "BILD.PCX"), PCX_SHOWN);
    EXPECT_EQ(m->video.mode(), 0x13);
    for (int i = 0; i < 256; ++i) {
        // The palette is the last 768 bytes, from 20000 - 768 = 19232. The DAC holds six bits a
        // colour, so the first entry 255, 254, 253 arrives as 63, 63, 63.
        uint8_t r = file[size_t(19232 + 3 * i)], g = file[size_t(19233 + 3 * i)],
                b = file[size_t(19234 + 3 * i)];
        ASSERT_EQ(m->vga.dac(uint8_t(i)),
                  (std::array<uint8_t, 3>{uint8_t(r >> 2), uint8_t(g >> 2), uint8_t(b >> 2)}))
            << i;
    }
    EXPECT_EQ(pixel(0), 0);
    // That byte is 19103 % 192 = 95 and not the usual 0Ch marker; the picture is accepted all the
    // same.
    EXPECT_EQ(pixel(19103), file[128 + 19103]) << "the byte before the palette is one more pixel";
    EXPECT_EQ(pixel(19104), 0);
}

TEST_F(FastpcxTest, PicturesFromTheWriter) {
    // The columns reach 7 * 32 = 224, so some pixels are C0h and above and must be coded as marked
    // bytes; the diagonal breaks up the long runs.
    pcx::Image img256(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            img256.at(x, y) = uint8_t(x / 40 * 32 + y % 7 + (x == y ? 200 : 0));
    pcx::Palette256 pal256;
    for (int i = 0; i < 768; ++i) pal256[size_t(i)] = uint8_t(i * 5);
    write("v256.pcx", pcx::write_256(img256, pal256));
    ASSERT_EQ(FASTPCX(*m, "v256.pcx"), PCX_SHOWN);
    EXPECT_TRUE(
        std::equal(img256.pixels.begin(), img256.pixels.end(), m->mem.at(pc::FarPtr{0xA000, 0})));

    for (auto [w, h, mode] : {std::tuple{640, 480, 0x12}, std::tuple{640, 350, 0x10}}) {
        pcx::Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.at(x, y) = uint8_t((x / 24 + y / 20 + (x == y)) % 16);
        pcx::Palette16 pal;
        for (int i = 0; i < 48; ++i) pal[size_t(i)] = uint8_t(i * 5);
        write("v16.pcx", pcx::write_16(img, pal));
        ASSERT_EQ(FASTPCX(*m, "v16.pcx"), PCX_SHOWN);
        EXPECT_EQ(m->video.mode(), mode);
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; ++x) {
                // Puts the colour together from the four planes, plane p giving bit p. Pixel x =
                // 10 is in byte 1 of the row, at bit 7 - 2 = 5.
                int c = 0;
                for (int p = 0; p < 4; ++p)
                    c |= ((m->vga.plane(p)[size_t(y * 80 + x / 8)] >> (7 - x % 8)) & 1) << p;
                ASSERT_EQ(c, img.at(x, y)) << x << "," << y;
            }
    }
}

TEST_F(FastpcxTest, SixteenColourPalettes) {
    std::vector<uint8_t> file = pcx_header_only(1, 639, 479);
    // Falling values from 240 to 52, so that the sixteen entries differ and cover all four levels
    // of the EGA palette further down.
    for (int i = 0; i < 48; ++i) file[size_t(16 + i)] = uint8_t(0xF0 - i * 4);
    file[4] = 10; // Xmin is not read: the picture starts at the left edge
    // One complete line: four plane rows of 80 bytes, all literals.
    std::vector<uint8_t> line(320, 0x01);
    file.insert(file.end(), line.begin(), line.end());
    write("v16.pcx", file);
    ASSERT_EQ(FASTPCX(*m, "v16.pcx"), PCX_SHOWN);
    EXPECT_EQ(m->video.mode(), 0x12);
    for (int k = 0; k < 16; ++k) {
        // Only green is compared, at 17 + 3k; for k = 0 it is ECh, which the DAC holds as 59.
        EXPECT_EQ(m->vga.dac(uint8_t(k))[1], uint8_t(file[size_t(17 + 3 * k)] >> 2)) << k;
        // Each register has to point at the DAC entry of its own number, or the colours loaded
        // there would not be the ones displayed.
        EXPECT_EQ(m->vga.palette_register(uint8_t(k)), k);
    }
    EXPECT_EQ(m->vga.plane(0)[0], 0x01);

    file[1] = 2;
    // ymax is two bytes, low byte first: 349 becomes 5D 01. With 350 lines the same header selects
    // mode 10h.
    file[10] = uint8_t(349), file[11] = uint8_t(349 >> 8);
    write("e16.pcx", file);
    ASSERT_EQ(FASTPCX(*m, "e16.pcx"), PCX_SHOWN);
    EXPECT_EQ(m->video.mode(), 0x10);
    for (int k = 0; k < 16; ++k) {
        const uint8_t* c = &file[size_t(16 + 3 * k)];
        auto level = [](uint8_t v) { return v >> 6; };
        // Two bits are kept of each colour. The upper one sets the bit in 04h, 02h or 01h, the
        // lower one that in 20h, 10h or 08h. Entry 0 (F0, EC, E8) has level 3 throughout and gives
        // 3Fh; entry 8 (90, 8C, 88) has level 2 and gives 07h.
        int want = (level(c[0]) & 2 ? 0x04 : 0) | (level(c[0]) & 1 ? 0x20 : 0) |
                   (level(c[1]) & 2 ? 0x02 : 0) | (level(c[1]) & 1 ? 0x10 : 0) |
                   (level(c[2]) & 2 ? 0x01 : 0) | (level(c[2]) & 1 ? 0x08 : 0);
        EXPECT_EQ(m->vga.palette_register(uint8_t(k)), want) << k;
    }
}

TEST_F(FastpcxTest, NoDataSetsModeAndPaletteOnly) {
    std::vector<uint8_t> v16 = pcx_header_only(1, 639, 479);
    // The first red value; FCh >> 2 is 3Fh, the brightest the DAC takes.
    v16[16] = 0xFC;
    write("v16.pcx", v16);
    ASSERT_EQ(FASTPCX(*m, "v16.pcx"), PCX_SHOWN);
    EXPECT_EQ(m->video.mode(), 0x12);
    EXPECT_EQ(m->vga.dac(0)[0], 0x3F);

    // Header and palette but no data: the data region is the 0x0C byte
    // less one, that is nothing; a file shorter than the palette reads
    // blanks there.
    write("v256.pcx", padded(pcx_header_only(8, 319, 199), 128 + 767));
    ASSERT_EQ(FASTPCX(*m, "v256.pcx"), PCX_SHOWN);
    EXPECT_EQ(m->video.mode(), 0x13);
    EXPECT_EQ(pixel(0), 0);
    write("tiny.pcx", pcx_header_only(8, 319, 199));
    ASSERT_EQ(FASTPCX(*m, "tiny.pcx"), PCX_SHOWN);
    EXPECT_EQ(m->vga.dac(200), (std::array<uint8_t, 3>{0x08, 0x08, 0x08}))
        << "blank bytes, 20h >> 2";
}

TEST_F(FastpcxTest, LargestPictureIsShown) {
    std::vector<uint8_t> file = pcx_header_only(1, 639, 479);
    // Exactly the limit; one byte more, as in the next test, ends the program.
    file.resize(128 + NMAXDATA, 0x00);
    write("max.pcx", file);
    // Under run() an early end of the program would show as a code other than 0.
    EXPECT_EQ(m->run([](pc::Machine& m) { EXPECT_EQ(FASTPCX(m, "max.pcx"), PCX_SHOWN); }), 0);
}

TEST_F(FastpcxTest, TooLargePictureEndsTheProgram) {
    std::vector<uint8_t> v16 = pcx_header_only(1, 639, 479);
    v16.resize(128 + NMAXDATA + 1, 0x00);
    write("huge.pcx", v16);
    // Shown first so that the machine is in a graphics mode, and the check for text mode proves
    // that the failing call switched back.
    write("v256.pcx", solid_picture(4));
    bool returned = false;
    int code = m->run([&](pc::Machine& m) {
        FASTPCX(m, "v256.pcx");
        FASTPCX(m, "HUGE.PCX");
        returned = true;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(m->video.is_text_mode());
    std::vector<std::string> text = host->text();
    ASSERT_GE(text.size(), 3u);
    // rfind with position 0 tests for a prefix. The host's text is UTF-8, where C3 9F is the sharp
    // s.
    EXPECT_EQ(text[1].rfind("Bild zu gro\xC3\x9F: HUGE.PCX", 0), 0u) << text[1];
    EXPECT_NE(text[2].find("65517 Bytes"), std::string::npos) << text[2];
}

TEST_F(FastpcxTest, APictureOf4GiBAndMoreIsTooLargeNotItsSizeModulo4GiB) {
    // Taken modulo 2^32 its size would be that of a sound 11,191-byte picture.
    std::vector<uint8_t> small = solid_picture(4);
    write("riesig.pcx", small);
    // The sound picture stays at the front of the enlarged file, so only a size kept in more than
    // 32 bits tells that it is too large.
    fs::resize_file(dir / "riesig.pcx", (uint64_t(1) << 32) + small.size()); // sparse
    int code = m->run([&](pc::Machine& m) { FASTPCX(m, "RIESIG.PCX"); });
    EXPECT_EQ(code, 1);
    std::vector<std::string> text = host->text();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[1].rfind("Bild zu gro\xC3\x9F: RIESIG.PCX", 0), 0u) << text[1];
}

} // namespace
