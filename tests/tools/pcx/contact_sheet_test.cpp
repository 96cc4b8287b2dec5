#include "tests/slideshow/show_fixture.h"
#include "tools/pcx/contact_sheet.h"

#include <set>
#include <sstream>

using namespace slideshow_test;

namespace {

struct ContactSheetTest : ShowFolder {
    pcx::Sheet sheet;

    bool make(const std::string& show_text) {
        write("show.txt", show_text);
        machine();
        bool made = false;
        std::ostringstream err;
        m->run([&](pc::Machine& pc) { made = pcx::contact_sheet(pc, "SHOW.TXT", sheet, err); });
        return made;
    }
    // The colours of a tile's picture area; the tiles stand 16 pixels
    // apart, and 16 from the sheet's edge.
    std::set<uint32_t> tile_colours(int i, int cols, int x0 = 0, int x1 = pcx::kTileWidth) const {
        const int cell_h = (sheet.frame.height - 16) / ((sheet.pictures + cols - 1) / cols);
        const int x = 16 + (i % cols) * (pcx::kTileWidth + 16), y = 16 + (i / cols) * cell_h;
        std::set<uint32_t> out;
        for (int r = y; r < y + pcx::kTileHeight; ++r)
            for (int c = x + x0; c < x + x1; ++c)
                out.insert(sheet.frame.rgb[size_t(r) * size_t(sheet.frame.width) + size_t(c)]);
        return out;
    }
};

// Every active entry has its tile in the show's order, pictures diaschau
// would not show included, each as a box with the message, and each box's
// message its own; inactive entries are passed over.
TEST_F(ContactSheetTest, EveryEntryInOrderTheMissingMarked) {
    write("hell.pcx", solid_picture(200));
    write("dunkel.pcx", pcx::write_16(pcx::Image(640, 480, 1), {0, 0, 0, 0, 0, 170}));
    write("bild.gif", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    ASSERT_TRUE(make("HELL.PCX 5\r\n\r\nFEHLT.PCX 1\r\nBILD.GIF 0\r\nDUNKEL.PCX 2.5\r\nx\r\n"));
    EXPECT_EQ(sheet.pictures, 4);
    EXPECT_EQ(sheet.not_shown, 2);
    // Two columns of two rows.
    EXPECT_EQ(sheet.frame.width, 16 + 2 * (pcx::kTileWidth + 16));
    const std::set<uint32_t> hell = tile_colours(0, 2), dunkel = tile_colours(3, 2);
    ASSERT_EQ(hell.size(), 1u);
    const uint32_t grey = *hell.begin();
    EXPECT_NEAR(int(grey & 0xFF), 200, 4);
    EXPECT_EQ(grey >> 16, grey & 0xFF);
    EXPECT_EQ(dunkel, std::set<uint32_t>{0x0000AA});
    // A missing picture and one that is no PCX file: boxes with text, the
    // texts differing.
    const std::set<uint32_t> fehlt = tile_colours(1, 2), gif = tile_colours(2, 2);
    EXPECT_GE(fehlt.size(), 3u);
    EXPECT_EQ(fehlt, gif);
    auto middle = [&](int i) { return tile_colours(i, 2, 40, 280); };
    EXPECT_NE(middle(1).size(), 1u);
    // The texts differ: the two boxes of the middle tiles, row by row.
    const int cell_h = sheet.frame.height / 2 - 8;
    std::vector<uint32_t> a, b;
    for (int r = 16; r < 16 + pcx::kTileHeight; ++r)
        for (int c = 0; c < pcx::kTileWidth; ++c) {
            const size_t w = size_t(sheet.frame.width);
            a.push_back(sheet.frame.rgb[size_t(r) * w + size_t(16 + 336 + c)]);
            b.push_back(sheet.frame.rgb[size_t(r + cell_h) * w + size_t(16 + c)]);
        }
    EXPECT_NE(a, b);
}

TEST_F(ContactSheetTest, AMissingShowFileIsSaid) {
    machine();
    std::ostringstream err;
    bool made = true;
    m->run([&](pc::Machine& pc) { made = pcx::contact_sheet(pc, "NICHT.TXT", sheet, err); });
    EXPECT_FALSE(made);
    EXPECT_EQ(err.str(), "SHOW-Datei nicht gefunden");
}

// Each pixel is the mean of what it covers: a picture of black and white
// columns becomes grey; halving a step keeps it sharp where it lies on a
// pixel's edge.
TEST(ScaleFrame, PixelsAreTheMeanOfTheAreaTheyCover) {
    pc::Frame stripes{4, 2, {0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}};
    EXPECT_EQ(pcx::scale_frame(stripes, 2, 1).rgb, (std::vector<uint32_t>{0x808080, 0x808080}));
    pc::Frame step{4, 1, {0x102030, 0x102030, 0xFFFFFF, 0xFFFFFF}};
    EXPECT_EQ(pcx::scale_frame(step, 2, 3).rgb,
              (std::vector<uint32_t>{0x102030, 0xFFFFFF, 0x102030, 0xFFFFFF, 0x102030, 0xFFFFFF}));
    // Stretched by 6/5, as 320x200 to 4:3: the third row covers the last
    // third of a black row and half a light one, 40 % black.
    pc::Frame rows{1, 5, {0, 0, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0}};
    EXPECT_EQ(pcx::scale_frame(rows, 1, 6).rgb,
              (std::vector<uint32_t>{0, 0, 0x909090, 0xF0F0F0, 0xF0F0F0, 0xF0F0F0}));
}

} // namespace
