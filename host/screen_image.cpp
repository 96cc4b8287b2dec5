#include "host/screen_image.h"

#include "host/font/cp437_font.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <algorithm>

namespace host {

TextScreen text_screen(pc::Machine& m) {
    const pc::Video::ModeInfo mode = m.video.get_mode();
    const pc::CursorInfo cursor = m.video.get_cursor(mode.page);
    TextScreen s;
    s.cols = mode.cols == 40 ? 40 : pc::Video::kCols;
    s.rows = pc::Video::kRows;
    s.mono = mode.mode == 7;
    s.cells = m.video.text_cells().first(size_t(s.cols * s.rows * 2));
    s.cursor_col = cursor.col;
    s.cursor_row = cursor.row;
    s.cursor_start = cursor.start;
    s.cursor_end = cursor.end;
    return s;
}

namespace {

struct CellLook {
    uint32_t fg, bg;
    bool underline;
};

// The blink bit is drawn as a steady character on the background's low
// colour, as a screen caught between two blink phases shows it.
CellLook colour_look(uint8_t attr) {
    return {kTextColours[attr & 0x0F], kTextColours[(attr >> 4) & 0x07], false};
}

// How a monochrome monitor shows the MDA attributes: nothing for background
// and foreground 0, reverse video for background 7 on foreground 0,
// underline for foreground 1, intensity from bit 3.
CellLook mono_look(uint8_t attr) {
    const uint32_t black = kTextColours[0], normal = kTextColours[7], bright = kTextColours[15];
    uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    if (fg == 0 && bg == 0) return {black, black, false};
    if (fg == 0 && bg == 7) return {black, normal, false};
    return {(attr & 0x08) ? bright : normal, black, fg == 1};
}

// The cursor's scan lines on the 16-line cell. Shapes come in the scan
// lines of the adapter the program believes in (8 per character on colour,
// 14 on monochrome), as the VGA BIOS's cursor emulation takes them.
bool cursor_rows(uint8_t start, uint8_t end, bool mono, int& from, int& to) {
    if (start & 0x20) return false;
    start &= 0x1F;
    end &= 0x1F;
    if (start > end) return false;
    int lines = mono ? 14 : 8;
    if (end >= lines) lines = kGlyphHeight;
    if (end >= lines) end = uint8_t(lines - 1);
    from = start * kGlyphHeight / lines;
    to = (end + 1) * kGlyphHeight / lines - 1;
    return from <= to;
}

void render_text(pc::Machine& m, pc::Frame& out) {
    const TextScreen s = text_screen(m);
    out.width = s.cols * kGlyphWidth;
    out.height = s.rows * kGlyphHeight;
    out.rgb.assign(size_t(out.width) * out.height, 0);
    auto look_at = [&](int col, int row) {
        uint8_t attr = s.cells[size_t(row * s.cols + col) * 2 + 1];
        return s.mono ? mono_look(attr) : colour_look(attr);
    };
    auto pixels = [&](int col, int row, int y) {
        return &out.rgb[size_t(row * kGlyphHeight + y) * out.width + col * kGlyphWidth];
    };
    for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.cols; ++col) {
            const Glyph& g = cp437_glyph(s.cells[size_t(row * s.cols + col) * 2]);
            CellLook look = look_at(col, row);
            for (int y = 0; y < kGlyphHeight; ++y) {
                uint8_t bits = (look.underline && y == kGlyphHeight - 2) ? 0xFF : g[y];
                uint32_t* px = pixels(col, row, y);
                for (int x = 0; x < kGlyphWidth; ++x)
                    px[x] = (bits & (0x80 >> x)) ? look.fg : look.bg;
            }
        }
    }

    int from = 0, to = 0;
    if (s.cursor_col >= s.cols || s.cursor_row >= s.rows ||
        !cursor_rows(s.cursor_start, s.cursor_end, s.mono, from, to))
        return;
    uint32_t colour = look_at(s.cursor_col, s.cursor_row).fg;
    for (int y = from; y <= to; ++y) {
        uint32_t* px = pixels(s.cursor_col, s.cursor_row, y);
        std::fill(px, px + kGlyphWidth, colour);
    }
}

} // namespace

bool render_screen(pc::Machine& m, pc::Frame& out) {
    if (m.video.is_text_mode()) {
        render_text(m, out);
        return true;
    }
    return m.vga.render(out);
}

} // namespace host
