/*
 * Draws a SHOW file as one picture: a grid of scaled-down screens, each with its number, name and
 * delay below. contact_sheet reads the entries through the emulated machine, lets the show's own
 * loader put each picture on that machine's screen, then renders, scales and copies it into the
 * sheet. A picture that cannot be shown gets a box with the reason in its place. The machine is
 * shared by all entries, so each screen has to be captured before the next picture is loaded.
 */
#include "tools/pcx/contact_sheet.h"

#include "host/font/cp437_font.h"
#include "host/screen_image.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "slideshow/fastpcx.h"
#include "slideshow/slideshow.h"
#include "tools/pcx/show_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pcx {

namespace {

constexpr int kGap = 16;       // between tiles and around the sheet
constexpr int kLabelLines = 2; // name, then time
constexpr uint32_t kBackground = 0x303030, kLabel = 0xE0E0E0, kDim = 0x909090;
constexpr uint32_t kBoxFill = 0x000000, kBoxFrame = 0xC04040, kBoxText = 0xFFFF55;
// Rounded down, so a full line of text does not pass the tile's right edge.
constexpr int kCharsPerLine = kTileWidth / host::kGlyphWidth;

// Clips to the frame on all four sides; text draws through it pixel by pixel and so needs no
// bounds check of its own.
void fill(pc::Frame& f, int x, int y, int w, int h, uint32_t colour) {
    for (int r = std::max(y, 0); r < std::min(y + h, f.height); ++r)
        for (int c = std::max(x, 0); c < std::min(x + w, f.width); ++c)
            f.rgb[size_t(r) * size_t(f.width) + size_t(c)] = colour;
}

// Code page 437 text in the PC's font, cut at `max_chars`.
void text(pc::Frame& f, int x, int y, std::string_view cp437, uint32_t colour,
          int max_chars = kCharsPerLine) {
    for (int i = 0; i < int(cp437.size()) && i < max_chars; ++i) {
        const host::Glyph& g = host::cp437_glyph(uint8_t(cp437[size_t(i)]));
        for (int r = 0; r < host::kGlyphHeight; ++r)
            for (int c = 0; c < host::kGlyphWidth; ++c)
                if (g[size_t(r)] & (0x80 >> c))
                    fill(f, x + i * host::kGlyphWidth + c, y + r, 1, 1, colour);
    }
}

// The words of `cp437` in lines of at most `width` characters.
std::vector<std::string> wrapped(std::string_view cp437, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < cp437.size()) {
        // With no further space, find gives npos, and the minimum turns that into the end of the
        // text.
        const size_t end = std::min(cp437.find(' ', i), cp437.size());
        std::string word(cp437.substr(i, end - i));
        i = end + 1;
        // A word longer than a line is cut into full lines, after the line begun so far is put
        // out; with width 10, a word of 23 leaves two pieces of 10 and a rest of 3. The width must
        // be at least 1, or this loop would not end.
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line)), line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        // The 1 is the space that would join the word to the line.
        if (!line.empty() && line.size() + 1 + word.size() > width)
            lines.push_back(std::move(line)), line.clear();
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void message_box(pc::Frame& f, int x, int y, std::string_view cp437) {
    fill(f, x, y, kTileWidth, kTileHeight, kBoxFrame);
    fill(f, x + 3, y + 3, kTileWidth - 6, kTileHeight - 6, kBoxFill);
    // Two characters less than a tile holds, so a centred line keeps clear of the frame.
    const std::vector<std::string> lines = wrapped(cp437, size_t(kCharsPerLine - 2));
    int ty = y + (kTileHeight - int(lines.size()) * host::kGlyphHeight) / 2;
    for (const std::string& l : lines) {
        text(f, x + (kTileWidth - int(l.size()) * host::kGlyphWidth) / 2, ty, l, kBoxText);
        ty += host::kGlyphHeight;
    }
}

// Unlike fill this does not clip: the tile must lie wholly inside the frame.
void blit(pc::Frame& f, int x, int y, const pc::Frame& tile) {
    for (int r = 0; r < tile.height; ++r)
        std::copy_n(&tile.rgb[size_t(r) * size_t(tile.width)], tile.width,
                    &f.rgb[size_t(y + r) * size_t(f.width) + size_t(x)]);
}

} // namespace

pc::Frame scale_frame(const pc::Frame& in, int w, int h) {
    // Separable: each output column (row) takes the source columns (rows) it
    // covers, the ones it covers in part by the part.
    auto weights = [](int from, int to) {
        // For each target index, the source indices it covers and their shares, which add up to 1.
        // From 5 to 2 the step is 2.5: target 0 takes sources 0 and 1 at 0.4 each and half of
        // source 2 at 0.2; target 1 takes the other half and sources 3 and 4.
        std::vector<std::vector<std::pair<int, double>>> out(static_cast<size_t>(to));
        const double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            const double a = i * step, b = (i + 1) * step;
            // The bound on `from` matters at the last target, where rounding can put b slightly
            // past the end.
            for (int s = int(a); s < from && s < b; ++s) {
                const double part = std::min<double>(s + 1, b) - std::max<double>(s, a);
                if (part > 0) out[size_t(i)].push_back({s, part / step});
            }
        }
        return out;
    };
    const auto wx = weights(in.width, w), wy = weights(in.height, h);
    // Between the passes: already the target width, still the source height, three unrounded
    // channels per pixel, so that rounding happens just once.
    std::vector<double> rows(size_t(w) * size_t(in.height) * 3);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < w; ++x)
            for (auto [s, part] : wx[size_t(x)]) {
                const uint32_t c = in.rgb[size_t(y) * size_t(in.width) + size_t(s)];
                double* d = &rows[(size_t(y) * size_t(w) + size_t(x)) * 3];
                d[0] += part * (c >> 16 & 0xFF), d[1] += part * (c >> 8 & 0xFF),
                    d[2] += part * (c & 0xFF);
            }
    pc::Frame out{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[3] = {};
            for (auto [s, part] : wy[size_t(y)])
                for (int k = 0; k < 3; ++k)
                    sum[k] += part * rows[(size_t(s) * size_t(w) + size_t(x)) * 3 + size_t(k)];
            uint32_t c = 0;
            // Red comes first and is shifted up to the top byte; the clamp catches sums that
            // rounding carries past 255.
            for (double v : sum) c = c << 8 | uint32_t(std::clamp(std::lround(v), 0L, 255L));
            out.rgb[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    return out;
}

bool contact_sheet(pc::Machine& m, const std::string& show, Sheet& out, std::ostream& err) {
    using namespace slideshow;
    if (m.files.resolve(show).drive_not_ready || !m.files.exists(show)) {
        err << "SHOW-Datei nicht gefunden";
        return false;
    }
    // Inactive entries (blank lines, short names) are passed over as
    // diaschau passes them; the numbers stay those of pcxmake check.
    std::vector<std::pair<int, ShowEntry>> entries;
    int number = 0;
    for (const std::string& line : SHOWLINES(read_show_text(m, show))) {
        ShowEntry e = SHOWENTRY(line);
        // Counted before the ACTIVE test, so a blank second line leaves the numbers 1 and 3.
        ++number;
        if (ACTIVE(e)) entries.push_back({number, std::move(e)});
    }
    // A show without active entries still gets a sheet of one empty cell, and the division below
    // never has 0 columns.
    const int n = std::max<int>(int(entries.size()), 1);
    // As near to square as whole columns allow: 5 entries give 3 columns and 2 rows.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    const int cell_w = kTileWidth + kGap;
    const int cell_h = kTileHeight + 4 + kLabelLines * host::kGlyphHeight + kGap;
    pc::Frame& f = out.frame;
    // Each cell brings the gap to its right and below; the extra kGap is the left and top margin.
    f = {kGap + cols * cell_w, kGap + rows * cell_h, {}};
    f.rgb.assign(size_t(f.width) * size_t(f.height), kBackground);
    out.pictures = int(entries.size());
    for (int i = 0; i < int(entries.size()); ++i) {
        const auto& [entry_number, e] = entries[size_t(i)];
        const int x = kGap + (i % cols) * cell_w, y = kGap + (i / cols) * cell_h;
        const Verdict v = picture_verdict(m, e.CNAME);
        pc::Frame screen;
        // The order matters: the loader runs only for a picture the verdict accepts, and the
        // screen is rendered only after it reports success. A failure at either later step ends in
        // the box below with the general message.
        if (v.shows && FASTPCX(m, e.CNAME) == PCX_SHOWN && host::render_screen(m, screen)) {
            blit(f, x, y, scale_frame(screen, kTileWidth, kTileHeight));
        } else {
            message_box(f, x, y, v.shows ? "Bild nicht lesbar" : v.text);
            // Counts up from the value `out` came with, while pictures is set afresh.
            ++out.not_shown;
        }
        const std::string label = std::to_string(entry_number) + "  ";
        const int label_y = y + kTileHeight + 4;
        text(f, x, label_y, label, kDim);
        // The name starts after the dim number and may use only what is left of the line: "12  "
        // takes 4 characters off it.
        text(f, x + int(label.size()) * host::kGlyphWidth, label_y, e.CNAME, kLabel,
             kCharsPerLine - int(label.size()));
        text(f, x, label_y + host::kGlyphHeight, delay_text(e.NHUNDREDS), kLabel);
    }
    // Pictures that could not be shown do not make the sheet fail; the caller sees them in
    // not_shown.
    return true;
}

} // namespace pcx
