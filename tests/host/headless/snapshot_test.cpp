/*
 * Checks the three snapshot formats (UTF-8 text, hex cells, PNG) and the picture and font beneath
 * them. The KnownScreen fixture puts a few chosen cells and a cursor into a text screen, and its
 * tests compare what the host makes of them with strings or pixels worked out by hand. Pictures
 * are compared cell by cell with the font's glyphs, and the PNG with a freshly rendered frame.
 * Separate tests cover monochrome attributes, a graphics mode and the shapes of single glyphs.
 */
#include "host/headless/snapshot.h"

#include "host/font/cp437_font.h"
#include "host/headless/headless_host.h"
#include "host/screen_image.h"
#include "tests/host/headless/screen_cells.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kGrey = 0xAAAAAA, kYellow = 0xFFFF55,
                   kWhite = 0xFFFFFF;

using headless_test::put;
using headless_test::slurp;

// A newline at the end adds no empty line, so a text snapshot splits into 26 lines: 25 rows and
// the cursor.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string line; std::getline(ss, line);) out.push_back(line);
    return out;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): ä is C3 A4, of which only C3
// counts.
size_t code_points(const std::string& utf8) {
    size_t n = 0;
    for (char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80;
    return n;
}

// A screen with known cells: text, an umlaut, a line character, a blinking
// cell and a coloured cell under the cursor.
class KnownScreen : public ::testing::Test {
  protected:
    // The host must stay declared before the machine: members are built in this order and
    // destroyed in reverse, and the machine is built on the host.
    host::HeadlessHost h;
    pc::Machine m{h};

    void SetUp() override {
        m.video.set_mode(3);
        put(m, 0, 0, 'A', 0x07);
        put(m, 1, 0, 0x84, 0x1E); // ä, yellow on blue
        put(m, 2, 0, 0xC4, 0x07); // ─
        put(m, 3, 0, 'X', 0x9E);  // blinking yellow on blue
        put(m, 5, 3, ' ', 0x4F);  // white on red, the cursor's cell
        m.video.set_cursor(0, 5, 3);
        m.video.set_cursor_shape(6, 7);
    }

    pc::Frame frame() {
        pc::Frame f;
        EXPECT_TRUE(host::render_screen(m, f));
        return f;
    }
};

uint32_t pixel(const pc::Frame& f, int x, int y) {
    return f.rgb[size_t(y) * f.width + x];
}

// Every pixel of the cell's glyph in `fg`, the rest in `bg`.
void expect_cell(const pc::Frame& f, int col, int row, uint8_t ch, uint32_t fg, uint32_t bg) {
    // A glyph has one byte per row, with bit 0x80 as the leftmost pixel. Cells are 8 by 16, so
    // column 5 of row 3 starts at pixel (40, 48). A failed ASSERT leaves only this helper; the
    // calling test goes on.
    const host::Glyph& g = host::cp437_glyph(uint8_t(ch));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixel(f, col * 8 + x, row * 16 + y), (g[y] & (0x80 >> x)) ? fg : bg)
                << "cell " << col << "," << row << " pixel " << x << "," << y;
}

TEST_F(KnownScreen, TxtHoldsTheCharactersInUtf8AndTheCursor) {
    auto lines = lines_of(host::snapshot_txt(m));
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "A\xC3\xA4\xE2\x94\x80X" + std::string(76, ' '));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(code_points(lines[i]), 80u) << i;
    EXPECT_EQ(lines[25], "cursor 5 3");
}

TEST_F(KnownScreen, CellsHoldCharacterThenAttributeInHex) {
    auto lines = lines_of(host::snapshot_cells(m));
    ASSERT_EQ(lines.size(), 26u);
    // A cell is two hex digits of character, two of attribute and a blank: 'A' in 0x07 is "4107 ".
    EXPECT_EQ(lines[0].substr(0, 25), "4107 841E C407 589E 2007 ");
    // Five characters per cell put column 5 at offset 25.
    EXPECT_EQ(lines[3].substr(5 * 5, 5), "204F ");
    // The last cell of a row has no blank after it: 80 * 5 - 1 = 399.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(lines[i].size(), 80u * 5 - 1) << i;
    EXPECT_EQ(lines[25], "cursor 5 3");
}

TEST_F(KnownScreen, PictureDrawsCellsInTheirColours) {
    pc::Frame f = frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 400);
    expect_cell(f, 0, 0, 'A', kGrey, kBlack);
    expect_cell(f, 1, 0, 0x84, kYellow, kBlue);
    // Blink shows the character steadily on the background's low colour.
    expect_cell(f, 3, 0, 'X', kYellow, kBlue);
    expect_cell(f, 10, 10, ' ', kGrey, kBlack);
}

TEST_F(KnownScreen, PictureDrawsTheCursorPerShape) {
    // The cursor's cell holds a blank in white on red, so white pixels there can only be the
    // cursor's. A row must be white across all 8 pixels or not at all.
    auto cursor_rows = [&](const pc::Frame& f) {
        std::vector<int> rows;
        for (int y = 0; y < 16; ++y) {
            int lit = 0;
            for (int x = 0; x < 8; ++x) lit += pixel(f, 5 * 8 + x, 3 * 16 + y) == kWhite;
            if (lit == 8)
                rows.push_back(y);
            else
                EXPECT_EQ(lit, 0) << y;
        }
        return rows;
    };
    EXPECT_EQ(cursor_rows(frame()), (std::vector<int>{12, 13, 14, 15}));
    m.video.set_cursor_shape(0, 7);
    EXPECT_EQ(cursor_rows(frame()).size(), 16u);
    m.video.set_cursor_shape(0x0E, 0x0F); // given in VGA scan lines already
    EXPECT_EQ(cursor_rows(frame()), (std::vector<int>{14, 15}));
    // Bit 0x20 in the start line switches the cursor off, whatever lines are given.
    m.video.set_cursor_shape(0x26, 0x07);
    EXPECT_TRUE(cursor_rows(frame()).empty());
}

TEST_F(KnownScreen, PngReadsBackAsThePicture) {
    std::string path = ::testing::TempDir() + "known_screen.png";
    ASSERT_EQ(host::write_snapshot(m, path), "");
    png_image image;
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // The format must be chosen between the two read calls, since the buffer size on the next line
    // is computed from it: three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 400u);
    pc::Frame f = frame();
    for (size_t i = 0; i < f.rgb.size(); ++i) {
        // Packs red, green and blue into 0xRRGGBB, the layout of the frame's pixels.
        uint32_t got = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        ASSERT_EQ(got, f.rgb[i]) << "pixel " << i;
    }
}

TEST_F(KnownScreen, WriteSnapshotPicksTheFormatByEnding) {
    std::string dir = ::testing::TempDir();
    ASSERT_EQ(host::write_snapshot(m, dir + "known.txt"), "");
    ASSERT_EQ(host::write_snapshot(m, dir + "known.cells"), "");
    EXPECT_EQ(slurp(dir + "known.txt"), host::snapshot_txt(m));
    EXPECT_EQ(slurp(dir + "known.cells"), host::snapshot_cells(m));
    // An unknown ending gives an error text instead of falling back to some format.
    EXPECT_NE(host::write_snapshot(m, dir + "known.bmp"), "");
    EXPECT_FALSE(host::snapshot_format_known("x.bmp"));
    EXPECT_TRUE(host::snapshot_format_known("x.cells"));
}

TEST(ScreenPicture, MonochromeAttributesAsTheMonitorShowsThem) {
    host::HeadlessHost h;
    pc::MachineConfig cfg;
    cfg.mono = true;
    pc::Machine m(h, cfg);
    // The machine starts in mode 7 from the configuration alone; no set_mode call is needed.
    ASSERT_EQ(m.video.mode(), 7);
    put(m, 0, 0, 'R', 0x70); // reverse
    put(m, 1, 0, 'U', 0x01); // underline
    put(m, 2, 0, 'B', 0x0F); // bright
    put(m, 3, 0, 'N', 0x00); // invisible
    put(m, 4, 0, 'C', 0x16); // a colour attribute: plain on a mono screen
    m.video.set_cursor(0, 10, 0);
    pc::Frame f;
    ASSERT_TRUE(host::render_screen(m, f));
    expect_cell(f, 0, 0, 'R', kBlack, kGrey);
    expect_cell(f, 2, 0, 'B', kWhite, kBlack);
    expect_cell(f, 3, 0, 'N', kBlack, kBlack);
    expect_cell(f, 4, 0, 'C', kGrey, kBlack);
    // The underline runs across the full width of the cell in row 14. Column 1 starts at x = 8.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(f, 8 + x, 14), kGrey) << x;
    // The monochrome cursor (lines 11-12 of 14) near the cell's foot.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(pixel(f, 10 * 8, y), (y == 12 || y == 13) ? kGrey : kBlack) << y;
}

TEST(ScreenPicture, GraphicsModesComeFromTheVga) {
    host::HeadlessHost h;
    pc::Machine m(h);
    m.video.set_mode(0x13);
    // In this mode one byte is one pixel: colour 15 at offset 0 turns the first pixel white, and
    // its neighbour stays black.
    m.mem.write8(pc::FarPtr{pc::map::kGraphicsSeg, 0}, 15);
    pc::Frame f;
    ASSERT_TRUE(host::render_screen(m, f));
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.rgb[0], kWhite);
    EXPECT_EQ(f.rgb[1], kBlack);
}

TEST(Font, LineAndBlockCharactersReachTheCellEdges) {
    auto& horizontal = host::cp437_glyph(0xC4); // ─
    int full_rows = 0;
    for (uint8_t row : horizontal) full_rows += row == 0xFF;
    // One solid row is enough for horizontal lines in neighbouring cells to join.
    EXPECT_GE(full_rows, 1);

    auto& vertical = host::cp437_glyph(0xB3); // │
    // Equal rows from top to bottom let vertical lines run on from cell to cell.
    for (uint8_t row : vertical) EXPECT_EQ(row, vertical[0]);
    EXPECT_NE(vertical[0], 0);

    for (uint8_t row : host::cp437_glyph(0xDB)) EXPECT_EQ(row, 0xFF); // █
    auto& cross = host::cp437_glyph(0xC5);                            // ┼
    // The cross must share a column with the vertical line in its top and bottom rows, or the two
    // would not meet.
    EXPECT_NE(cross[0] & vertical[0], 0);
    EXPECT_NE(cross[15] & vertical[0], 0);
    auto &upper = host::cp437_glyph(0xDF), &lower = host::cp437_glyph(0xDC); // ▀ ▄
    // The two half blocks together must leave no gap in the cell.
    for (int y = 0; y < 16; ++y) EXPECT_EQ(upper[y] | lower[y], 0xFF) << y;
}

TEST(Font, BlanksAreEmptyAndLettersAreNot) {
    for (int ch : {0x00, 0x20, 0xFF})
        for (uint8_t row : host::cp437_glyph(uint8_t(ch))) EXPECT_EQ(row, 0) << int(ch);
    for (int ch : {int('A'), int('g'), 0x01, 0x84, 0xE1}) {
        int lit = 0;
        for (uint8_t row : host::cp437_glyph(uint8_t(ch))) lit += row != 0;
        // Counts rows with at least one pixel; a stray dot or a single line would not pass for a
        // letter.
        EXPECT_GT(lit, 3) << int(ch);
    }
    EXPECT_NE(host::cp437_glyph('O'), host::cp437_glyph('0'));
}

} // namespace
