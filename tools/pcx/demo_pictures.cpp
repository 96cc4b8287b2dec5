/*
 * Draws four demo pictures in code and returns them as PCX files in memory, together with a show
 * file that lists them. Each picture function sets up a palette, paints colour numbers into an
 * Image from back to front, and hands both to write_256 or write_16. Later drawing covers earlier
 * drawing, so the order of the calls is part of the picture. Text and shapes mostly go through
 * fill_rect, which does the clipping.
 */
#include "tools/pcx/demo_pictures.h"

#include "host/font/cp437_font.h"

#include <algorithm>
#include <cmath>

namespace pcx {

// Clips to the picture on all four sides, so callers may pass negative or oversized positions; a
// rectangle wholly outside paints nothing.
void fill_rect(Image& img, int x, int y, int w, int h, uint8_t colour) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, img.height); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, img.width); ++xx)
            img.at(xx, yy) = colour;
}

void draw_text(Image& img, int x, int y, std::string_view cp437, uint8_t colour, int scale) {
    for (char ch : cp437) {
        // The cast keeps characters from 0x80 up, such as \x81, from becoming a negative index
        // where char is signed.
        const host::Glyph& g = host::cp437_glyph(uint8_t(ch));
        for (int row = 0; row < host::kGlyphHeight; ++row)
            for (int col = 0; col < host::kGlyphWidth; ++col)
                if (g[size_t(row)] & (0x80 >> col))
                    fill_rect(img, x + col * scale, y + row * scale, scale, scale, colour);
        x += host::kGlyphWidth * scale;
    }
}

namespace {

// Counts bytes, which is right because code page 437 has one byte for each character; UTF-8 text
// would come out too wide.
int text_width(std::string_view s, int scale) {
    return int(s.size()) * host::kGlyphWidth * scale;
}

// The shadow is drawn first, one font pixel right and down, so that the text covers it. It is an
// int because colour 0 is valid and -1 has to mean none. "Diaschau" at scale 4 is 8 * 8 * 4 = 256
// wide and starts at x = 32.
void centred(Image& img, int y, std::string_view s, uint8_t colour, int scale, int shadow = -1) {
    int x = (img.width - text_width(s, scale)) / 2;
    if (shadow >= 0) draw_text(img, x + scale, y + scale, s, uint8_t(shadow), scale);
    draw_text(img, x, y, s, colour, scale);
}

void set_rgb(uint8_t* p, double r, double g, double b) {
    // Clamping comes before the conversion, as a value outside 0 to 255 would wrap in a byte.
    auto c = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    p[0] = c(r), p[1] = c(g), p[2] = c(b);
}

// Hue 0 to 1 round the colour wheel, full saturation.
void hue_rgb(uint8_t* p, double hue, double value, double saturation) {
    // h6 picks one of six sectors and f is the position inside it. Hue 0.25 gives h6 = 1.5, so
    // sector 1 with f = 0.5: at full value and saturation that is 0.5, 1, 0, or bytes 128, 255, 0.
    // The hue must not be negative.
    double h6 = std::fmod(hue, 1.0) * 6;
    double f = h6 - std::floor(h6);
    double lo = value * (1 - saturation), down = value * (1 - saturation * f),
           up = value * (1 - saturation * (1 - f));
    switch (int(h6)) {
    case 0:
        set_rgb(p, value, up, lo);
        break;
    case 1:
        set_rgb(p, down, value, lo);
        break;
    case 2:
        set_rgb(p, lo, value, up);
        break;
    case 3:
        set_rgb(p, lo, down, value);
        break;
    case 4:
        set_rgb(p, up, lo, value);
        break;
    default:
        set_rgb(p, value, lo, down);
        break;
    }
}

// A sky from deep blue to a warm evening light in colours 16 to 215, text
// colours below 16.
std::vector<uint8_t> title_picture() {
    Palette256 pal{};
    const uint8_t text[][3] = {{0, 0, 0},    {255, 255, 255}, {255, 220, 80},
                               {20, 20, 60}, {200, 230, 255}, {255, 120, 60}};
    for (size_t i = 0; i < std::size(text); ++i) std::copy_n(text[i], 3, &pal[3 * i]);
    for (int i = 0; i < 200; ++i) {
        double t = i / 199.0;
        // Red grows with the square of t, so the warm tone comes late. The ramp runs from 13, 20,
        // 89 at the top to 242, 135, 140 at the bottom.
        set_rgb(&pal[size_t(3 * (16 + i))], 0.05 + 0.9 * t * t, 0.08 + 0.45 * t, 0.35 + 0.2 * t);
    }
    Image img(320, 200);
    // Row y takes colour 16 + y, which ends at 215 and so fits the ramp exactly.
    for (int y = 0; y < 200; ++y) fill_rect(img, 0, y, 320, 1, uint8_t(16 + y));
    // A sun behind the hills, and the hills.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            double dx = x - 276, dy = y - 158;
            if (dx * dx + dy * dy < 26 * 26) img.at(x, y) = 2;
            // The hill line stays between rows 141 and 179. It is tested after the sun, so the
            // hills hide the sun's lower part.
            double hill = 160 + 12 * std::sin(x / 37.0) + 7 * std::sin(x / 13.0 + 1);
            if (y > hill) img.at(x, y) = 3;
        }
    centred(img, 34, "Diaschau", 1, 4, 3);
    centred(img, 110, "Willkommen zur Vorf\x81hrung", 4, 1, 3);
    centred(img, 128, "Bilder in VGA und EGA", 2, 1, 3);
    // From row 180 down all is hill in colour 3, where a shadow in that colour would not show.
    centred(img, 180, "Leertaste: Pause   Esc: Ende", 1, 1);
    return write_256(img, pal);
}

// Sixteen hues across, sixteen steps of brightness down: colour
// row * 16 + column, the last column grey.
std::vector<uint8_t> colours_picture() {
    Palette256 pal{};
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            uint8_t* p = &pal[size_t(3 * (row * 16 + col))];
            // Starts at 1/16, not 0, so that the hues of the top row can still be told apart from
            // black.
            double value = (row + 1) / 16.0;
            if (col == 15) {
                set_rgb(p, row / 15.0, row / 15.0, row / 15.0);
            } else {
                // Brightness keeps rising while the lower half also fades towards white:
                // saturation falls from 1.0 in row 8 to 0.3 in row 15. Dividing by 15 keeps column
                // 14 short of hue 1, which would be red again.
                hue_rgb(p, col / 15.0, value, row < 8 ? 1.0 : 1.0 - (row - 8) / 10.0);
            }
        }
    Image img(320, 200, 15 * 16 + 15);
    // Fields of 19x11 on a 20x12 grid leave one-pixel gaps. They end at row 192, which leaves 8
    // rows for the strip below in 0x0F, the black end of the grey column.
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            fill_rect(img, col * 20, row * 12, 19, 11, uint8_t(row * 16 + col));
    fill_rect(img, 0, 192, 320, 8, 0x0F);
    return write_256(img, pal);
}

// A bar chart in a palette of its own, far from the mode's default colours.
std::vector<uint8_t> diagram_picture() {
    const Palette16 pal = {
        250, 246, 232, // 0 paper
        40,  40,  48,  // 1 ink
        170, 170, 160, // 2 grid
        215, 80,  60,  // 3 red bar
        240, 160, 40,  // 4 orange bar
        90,  170, 80,  // 5 green bar
        60,  120, 200, // 6 blue bar
        140, 90,  170, // 7 violet bar
        30,  60,  110, // 8 title
        250, 250, 250, // 9 white
        120, 60,  40,  // 10 shadow of the bars
        200, 200, 190, // 11 frame
        90,  90,  90,  // 12 grey text
        255, 230, 150, // 13 highlight
        20,  120, 120, // 14 teal
        180, 30,  90,  // 15 crimson
    };
    Image img(640, 480, 0);
    fill_rect(img, 0, 0, 640, 64, 8);
    draw_text(img, 40, 16, "Besucher je Jahr", 9, 2);
    fill_rect(img, 20, 80, 600, 380, 11);
    fill_rect(img, 24, 84, 592, 372, 0);
    const int base = 400, left = 90;
    for (int v = 0; v <= 5; ++v) {
        // 60 pixels stand for 200 visitors, so the scale reaches 1000 at row 100. The bars use the
        // same 300 pixels for 1000.
        int y = base - v * 60;
        fill_rect(img, left, y, 500, 1, 2);
        std::string label = std::to_string(v * 200);
        draw_text(img, left - 12 - text_width(label, 1), y - 8, label, 12);
    }
    fill_rect(img, left, 100, 2, base - 100 + 1, 1);
    fill_rect(img, left, base, 500, 2, 1);
    const int values[] = {420, 610, 560, 780, 940};
    const char* years[] = {"1990", "1991", "1992", "1993", "1994"};
    for (int i = 0; i < 5; ++i) {
        int h = values[i] * 300 / 1000, x = left + 30 + i * 96;
        // The shadow goes down first, 6 pixels right and down. Its height is 6 less than the
        // bar's, so both end at the base line; 420 gives h = 126 and a shadow of 120.
        fill_rect(img, x + 6, base - h + 6, 60, h - 6, 10);
        fill_rect(img, x, base - h, 60, h, uint8_t(3 + i));
        fill_rect(img, x, base - h, 60, 3, 13);
        draw_text(img, x + 14, base + 10, years[i], 1);
        std::string v = std::to_string(values[i]);
        draw_text(img, x + 30 - text_width(v, 1) / 2, base - h - 20, v, 1);
    }
    draw_text(img, 40, 446, "Quelle: Vereinsbuch, gez\x84hlt am Eingang", 12);
    // These two squares bring in colours 14 and 15, so the picture uses all sixteen entries.
    fill_rect(img, 560, 20, 24, 24, 14);
    fill_rect(img, 590, 20, 24, 24, 15);
    return write_16(img, pal);
}

// The sixteen colours an EGA can show of its 64, in a landscape.
std::vector<uint8_t> ega_picture() {
    // Every component is 0, 85, 170 or 255, the four levels an EGA has for each primary.
    const Palette16 pal = {
        0,   0,   0, 0,   0,   170, 85,  170, 255, 255, 255, 255, // black, navy, sky, white
        0,   170, 0, 85,  255, 85,  170, 85,  0,   255, 255, 85,  // greens, brown, yellow
        255, 170, 0, 170, 0,   0,   85,  85,  85,  170, 170, 170, // orange, red, greys
        0,   85,  0, 85,  0,   85,  255, 85,  255, 0,   170, 170, // dark green, purple, pink, teal
    };
    Image img(640, 350, 2);
    for (int band = 0; band < 5; ++band) fill_rect(img, 0, band * 24, 640, 24, band < 2 ? 1 : 2);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            // 640x350 on a 4:3 screen has pixels about 1.37 times as high as wide. Stretching dy
            // by that makes the sun round on the screen, though it is flat in the file.
            double dx = (x - 500) / 1.0, dy = (y - 90) * 1.37;
            if (dx * dx + dy * dy < 45 * 45) img.at(x, y) = 7;
            double far = 210 + 25 * std::sin(x / 70.0) + 10 * std::sin(x / 23.0);
            double near = 260 + 18 * std::sin(x / 50.0 + 2);
            // The tests run from far to near and the last one that holds wins, so the water from
            // row 321 covers both hills.
            if (y > far) img.at(x, y) = 12;
            if (y > near) img.at(x, y) = 4;
            if (y > 320) img.at(x, y) = 15;
        }
    fill_rect(img, 120, 230, 80, 60, 9);
    // Each row of the roof is one higher and 2 pixels narrower, from 80 wide at row 230 to 2 at
    // row 191.
    for (int i = 0; i < 40; ++i) fill_rect(img, 120 + i, 230 - i, 80 - 2 * i, 1, 9);
    fill_rect(img, 150, 255, 20, 35, 6);
    fill_rect(img, 130, 240, 14, 12, 5);
    draw_text(img, 40, 20, "EGA 640x350, 16 Farben", 3, 2);
    draw_text(img, 40, 326, "Sommer am See", 3, 1);
    return write_16(img, pal);
}

std::vector<uint8_t> text(std::string_view s) {
    return {s.begin(), s.end()};
}

} // namespace

std::vector<DemoFile> demo_files() {
    // The show file's lines are kept in step with the pictures by hand: a picture added here needs
    // a line there.
    return {
        {"titel.pcx", title_picture()},
        {"farben.pcx", colours_picture()},
        {"diagramm.pcx", diagram_picture()},
        {"ega.pcx", ega_picture()},
        {"show.txt", text("TITEL.PCX 4\r\nFARBEN.PCX 4\r\nDIAGRAMM.PCX 5\r\nEGA.PCX 4\r\n")},
    };
}

} // namespace pcx
