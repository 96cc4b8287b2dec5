// How close each demo picture comes out in block symbols, in each colour
// depth, against the chafa command and timg drawing the same picture (as
// PNG) in the same box, in the same run. The terminal's output is drawn by
// a terminal of the bench's own: cells of 8x16 pixels, the block symbols as
// their shapes, xterm's default colours for the 16 indexed ones and the
// standard 256-colour palette. The distance is the mean difference of the
// colour channels (0-255) between that drawing and the picture scaled to the
// same box, both seen through 8x8-pixel boxes (half a cell: an eye at a
// terminal's distance mixes what a dither puts side by side).
//
// Usage: bench_picture_distance [--sweep | --keep DIR]
//   --sweep: every dither tuning of interest in 256, 16 and 8 colours, the
//   mean distance over the pictures for each, best first.
//   --keep DIR: also writes each drawing's bytes to DIR, as
//   PICTURE-COLOURS-WHO.ans, and each picture as PICTURE.png, for a look in
//   a real terminal (bench/terminal_picture_distance.py).
#include "bench/bench_run.h"
#include "bench/demo_screen.h"
#include "host/headless/headless_host.h"
#include "host/headless/snapshot.h"
#include "host/screen_image.h"
#include "host/terminal/picture_canvas.h"
#include "pc/cp437.h"
#include "tools/pcx/demo_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The cell's sides must be multiples of the box's: a cell holds two boxes, one above the other,
// and the 80x25 screen of 640x400 pixels holds 80x50 of them.
constexpr int kCellW = 8, kCellH = 16, kBox = 8;
constexpr int kCols = 80, kRows = 25;

// Debian's xterm, its default resources.
constexpr std::array<uint32_t, 16> kXterm16 = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// Entries 7 and 0 of the table above, so text in default colours looks like indexed white on
// black.
constexpr uint32_t kDefaultFg = 0xE5E5E5, kDefaultBg = 0x000000;

// Takes 0-255: 16 entries from the table, then a 6x6x6 colour cube, then 24 greys from 8 to 238.
// For example 208 becomes 192 in the cube, with the levels 5, 2 and 0, which is 0xFF8700.
uint32_t indexed(int n) {
    if (n < 16) return kXterm16[size_t(n)];
    if (n < 232) {
        static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
        n -= 16;
        return uint32_t(kLevels[n / 36] << 16 | kLevels[n / 6 % 6] << 8 | kLevels[n % 6]);
    }
    const int g = 8 + (n - 232) * 10;
    return uint32_t(g << 16 | g << 8 | g);
}

// The defaults are a blank cell, and render() relies on that for the fresh screen, for a cleared
// one and for resetting the pen.
struct Cell {
    uint32_t fg = kDefaultFg, bg = kDefaultBg;
    char32_t ch = ' ';
};

// Whether the pixel (x, y) of a cell is in the symbol's foreground.
bool covers(char32_t c, int x, int y) {
    const bool left = x < kCellW / 2, top = y < kCellH / 2;
    switch (c) {
    case U'\u2580':
        return top;
    case U'\u2588':
        return true;
    case U'\u2590':
        return !left;
    case U'\u2591':
        // Two pixels of the eight in a row are set, moved by two from one row to the next: a
        // quarter of the cell. The dark shade below is the exact complement, three quarters.
        return (x + 2 * y) % 4 == 0;
    case U'\u2592':
        return (x + y) % 2 == 0;
    case U'\u2593':
        return (x + 2 * y) % 4 != 0;
    case U'\u2594':
        return y < kCellH / 8;
    case U'\u2595':
        return x >= kCellW * 7 / 8;
    case U'\u2596':
        return left && !top;
    case U'\u2597':
        return !left && !top;
    case U'\u2598':
        return left && top;
    case U'\u2599':
        return left || !top;
    case U'\u259A':
        return left == top;
    case U'\u259B':
        return top || left;
    case U'\u259C':
        return top || !left;
    case U'\u259D':
        return !left && top;
    case U'\u259E':
        return left != top;
    case U'\u259F':
        return !left || !top;
    default:
        break;
    }
    // The lower blocks grow by an eighth of the height with each code point: U+2584 is 4 past
    // U+2580, so it covers y >= 16 - 8, the lower half. The left blocks in the next line shrink
    // instead: U+258C is 4 past the full block and covers x < 8 - 4. The full block and the right
    // half lie at the ends of these ranges and were taken by the switch.
    if (c > U'\u2580' && c < U'\u2588') return y >= kCellH - int(c - U'\u2580') * kCellH / 8;
    if (c > U'\u2588' && c < U'\u2590') return x < kCellW - int(c - U'\u2588') * kCellW / 8;
    return false; // a space, or what no picture here uses
}

// The screen that `bytes` leave on an 80x25 terminal.
std::vector<Cell> render(std::string_view bytes) {
    std::vector<Cell> screen(size_t(kCols * kRows));
    Cell pen;
    bool inverse = false;
    int col = 0, row = 0;
    char32_t last = ' ';
    auto put = [&](char32_t c) {
        // The wrap waits for the next character: after the 80th one col stays at 80. A full row
        // followed by a line feed therefore moves down one row, not two.
        if (col >= kCols) {
            col = 0;
            ++row;
        }
        // Characters below the last row are dropped; this screen does not scroll.
        if (row >= 0 && row < kRows) {
            Cell& cell = screen[size_t(row * kCols + col)];
            cell = pen;
            // The swap is made in the cell, not in the pen, so the pen keeps its real colours. A
            // colour set while inverse is on lands on the right side, and code 27 only has to
            // clear the flag.
            if (inverse) std::swap(cell.fg, cell.bg);
            cell.ch = c;
        }
        ++col;
        last = c;
    };
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char b = uint8_t(bytes[i]);
        if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            // Parameters run up to the first byte from 0x40 to 0x7E, which names the command. When
            // the bytes end before one comes, the drawing ends there too.
            size_t j = i + 2;
            while (j < bytes.size() && (uint8_t(bytes[j]) < 0x40 || uint8_t(bytes[j]) > 0x7E)) ++j;
            if (j >= bytes.size()) break;
            const std::string_view body = bytes.substr(i + 2, j - i - 2);
            const char final = bytes[j];
            i = j + 1;
            // Private sequences, such as showing or hiding the cursor, change no cell.
            if (!body.empty() && (body[0] == '?' || body[0] == '>')) continue;
            std::vector<int> n;
            // The test is <= so that an empty body still yields one parameter of 0, which makes a
            // bare ESC [ m a reset. An empty field reads as 0 as well, and colons separate like
            // semicolons: "38;5;208" gives 38, 5, 208.
            for (size_t k = 0; k <= body.size();) {
                const size_t end = std::min(body.find_first_of(";:", k), body.size());
                n.push_back(std::atoi(std::string(body.substr(k, end - k)).c_str()));
                k = end + 1;
            }
            const int first = n.empty() ? 0 : n[0];
            if (final == 'm') {
                for (size_t k = 0; k < n.size(); ++k) {
                    const int p = n[k];
                    if (p == 0) {
                        pen = Cell{};
                        inverse = false;
                    } else if (p == 7) {
                        inverse = true;
                    } else if (p == 27) {
                        inverse = false;
                    } else if (p >= 30 && p <= 37) {
                        pen.fg = indexed(p - 30);
                    } else if (p >= 90 && p <= 97) {
                        pen.fg = indexed(p - 90 + 8);
                    } else if (p >= 40 && p <= 47) {
                        pen.bg = indexed(p - 40);
                    } else if (p >= 100 && p <= 107) {
                        pen.bg = indexed(p - 100 + 8);
                    } else if (p == 39) {
                        pen.fg = kDefaultFg;
                    } else if (p == 49) {
                        pen.bg = kDefaultBg;
                    } else if ((p == 38 || p == 48) && k + 1 < n.size()) {
                        // The skips below step over the colour's own numbers. Without them the 7
                        // in "38;5;7" would be read next as a code and switch inverse on.
                        uint32_t& to = p == 38 ? pen.fg : pen.bg;
                        if (n[k + 1] == 5 && k + 2 < n.size()) {
                            to = indexed(std::clamp(n[k + 2], 0, 255));
                            k += 2;
                        } else if (n[k + 1] == 2 && k + 4 < n.size()) {
                            to = uint32_t(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
                            k += 4;
                        }
                    }
                }
            } else if (final == 'H' || final == 'f') {
                // Positions count from 1 in the sequence and from 0 here. A missing number or a 0
                // means 1, so a bare ESC [ H goes to the top left.
                row = std::max(first, 1) - 1;
                col = n.size() > 1 ? std::max(n[1], 1) - 1 : 0;
            } else if (final == 'C') {
                // Moves without writing, so the cells passed over keep what they had.
                col += std::max(first, 1);
            } else if (final == 'b') {
                // Repeats the last character written, with the pen as it is now; 0 or no number
                // means once.
                for (int k = 0; k < std::max(first, 1); ++k) put(last);
            } else if (final == 'J' && first == 2) {
                // Only the cells are cleared; the cursor and the pen stay as they are.
                std::fill(screen.begin(), screen.end(), Cell{});
            }
            continue;
        }
        if (b == 0x1B) {
            i += 2; // ESC 7, ESC 8 and the like: nothing on the screen
            continue;
        }
        // A line feed also returns to the first column, as a terminal line in its usual mode turns
        // it into CR LF on output.
        if (b == '\n') {
            ++row;
            col = 0;
            ++i;
            continue;
        }
        if (b == '\r') {
            col = 0;
            ++i;
            continue;
        }
        if (b < 0x20) {
            ++i;
            continue;
        }
        const pc::Utf8Char c = pc::utf8_decode(bytes.substr(i));
        // At least one byte is consumed, so the loop moves on even when the decoder reports a
        // length of 0. A character that does not decode becomes a question mark, which covers()
        // draws as plain background.
        i += std::max<size_t>(c.length, 1);
        put(c.status == pc::Utf8Char::Status::Ok ? char32_t(c.cp) : U'?');
    }
    return screen;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The mean colour of each 8x8 box of the cells (left, top, cols, rows).
std::vector<Rgb> boxes_of_cells(const std::vector<Cell>& screen, int left, int top, int cols,
                                int rows) {
    // For cells of 8x16 the grid is cols wide and twice rows high. left and top count cells from
    // 0, and the box must lie within the 80x25 screen, as the index below is not checked.
    const int gw = cols * kCellW / kBox, gh = rows * kCellH / kBox;
    std::vector<Rgb> out(size_t(gw * gh));
    for (int y = 0; y < rows * kCellH; ++y)
        for (int x = 0; x < cols * kCellW; ++x) {
            const Cell& c = screen[size_t((top + y / kCellH) * kCols + left + x / kCellW)];
            const uint32_t p = covers(c.ch, x % kCellW, y % kCellH) ? c.fg : c.bg;
            Rgb& o = out[size_t(y / kBox * gw + x / kBox)];
            o.r += p >> 16 & 0xFF;
            o.g += p >> 8 & 0xFF;
            o.b += p & 0xFF;
        }
    // Each box has received exactly 64 pixels, so the sums can be divided by a constant.
    // boxes_of_frame has to count its pixels instead.
    for (Rgb& o : out) o = {o.r / (kBox * kBox), o.g / (kBox * kBox), o.b / (kBox * kBox)};
    return out;
}

// The picture scaled to the same boxes: each box the mean of the picture's
// pixels whose centres fall in it.
std::vector<Rgb> boxes_of_frame(const pc::Frame& f, int cols, int rows) {
    // The same grid as in boxes_of_cells, in the same order, so that distance() can compare the
    // two index by index.
    const int gw = cols * kCellW / kBox, gh = rows * kCellH / kBox;
    std::vector<Rgb> out(size_t(gw * gh));
    std::vector<int> count(out.size());
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // The half takes the pixel's centre, which always lies inside the picture, so the
            // index stays below gw and gh. With 320 pixels over 80 boxes, x = 3 gives 0.875 and
            // falls in box 0, while x = 4 gives 1.125 and falls in box 1.
            const int gx = int((x + 0.5) * gw / f.width), gy = int((y + 0.5) * gh / f.height);
            const uint32_t p = f.rgb[size_t(y * f.width + x)];
            Rgb& o = out[size_t(gy * gw + gx)];
            o.r += p >> 16 & 0xFF;
            o.g += p >> 8 & 0xFF;
            o.b += p & 0xFF;
            ++count[size_t(gy * gw + gx)];
        }
    for (size_t k = 0; k < out.size(); ++k) {
        // In a picture with fewer pixels than boxes a box can stay empty; the 1 avoids dividing by
        // zero and leaves such a box black.
        const double n = std::max(count[k], 1);
        out[k] = {out[k].r / n, out[k].g / n, out[k].b / n};
    }
    return out;
}

// 640x480, each pixel from the nearest of the frame's.
pc::Frame four_by_three(const pc::Frame& f) {
    pc::Frame out{640, 480, std::vector<uint32_t>(640 * 480)};
    // The source row is cut to a whole number before it is multiplied by the width; in another
    // order the index would land in the middle of a row. For a frame 200 high, row 479 reads row
    // 479 * 200 / 480 = 199, the last one.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.rgb[size_t(y * out.width + x)] =
                f.rgb[size_t(y * f.height / out.height * f.width + x * f.width / out.width)];
    return out;
}

// Both lists must have the same size and must not be empty. Dividing by the three channels keeps
// the result in 0-255: boxes that differ by 30 in red alone are 10 apart.
double distance(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    double sum = 0;
    for (size_t k = 0; k < a.size(); ++k)
        sum += std::abs(a[k].r - b[k].r) + std::abs(a[k].g - b[k].g) + std::abs(a[k].b - b[k].b);
    return sum / double(a.size() * 3);
}

struct Depth {
    const char* name;
    host::ColourDepth depth;
    const char* chafa_colours;
    // No value means timg is not run at this depth; an empty text means it runs without a flag for
    // its colours.
    std::optional<const char*> timg_flag; // timg has 24-bit and 256 colours only
};
constexpr Depth kDepths[] = {
    {"24-bit", host::ColourDepth::Direct, "full", ""},
    {"256", host::ColourDepth::Cube256, "256", "--color8"},
    {"16", host::ColourDepth::Ansi16, "16", std::nullopt},
    {"8", host::ColourDepth::Ansi8, "8", std::nullopt},
};

// The name keeps its .pcx ending and goes into the names of the kept files. The frame is the
// screen in its own size, which all distances are measured against; png is the path of the 4:3
// copy that the other programs read.
struct Picture {
    std::string name, png;
    pc::Frame frame;
};

std::string ours(host::PictureCanvas& canvas, const Picture& p, host::ColourDepth depth,
                 const host::PicturePlace& place) {
    std::string bytes;
    // Symbols are asked for outright, with default terminal capabilities, so the result does not
    // depend on the terminal the bench is started in.
    canvas.draw(bytes, p.frame, {host::PictureProtocol::Symbols, depth}, place, host::TermCaps{});
    return bytes;
}

// How far the drawing in `bytes`, at (left, top) in the box's size, is from
// the picture.
double drawn_distance(std::string_view bytes, const Picture& p, int left, int top,
                      const host::PicturePlace& place) {
    return distance(boxes_of_cells(render(bytes), left, top, place.cols, place.rows),
                    boxes_of_frame(p.frame, place.cols, place.rows));
}

// The bytes, and the screen they leave as the bench's terminal draws it.
void save(const std::string& dir, const Picture& p, const Depth& d, const char* who,
          const std::string& bytes) {
    // Gives for example DIR/titel.pcx-256-chafa, to which .ans and .png are added.
    const std::string stem = dir + "/" + p.name + "-" + d.name + "-" + who;
    std::ofstream(stem + ".ans", std::ios::binary) << bytes;
    const std::vector<Cell> screen = render(bytes);
    pc::Frame f{kCols * kCellW, kRows * kCellH, {}};
    f.rgb.resize(size_t(f.width * f.height));
    // Draws the whole screen of 640x400 pixels by the same rule as boxes_of_cells, so the PNG
    // shows the very pixels that were measured.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Cell& c = screen[size_t(y / kCellH * kCols + x / kCellW)];
            f.rgb[size_t(y * f.width + x)] = covers(c.ch, x % kCellW, y % kCellH) ? c.fg : c.bg;
        }
    host::write_png(f, stem + ".png");
}

// Draws every picture with each tuning and ranks the tunings by their mean distance. For each
// depth that makes 8 tunings without a dither and 128 for each of the two dithers, 264 in all, so
// the time grows quickly with every value added to the loops.
void sweep(const std::vector<Picture>& pictures, const host::PicturePlace& place) {
    using D = host::PictureTuning::Dither;
    host::PictureCanvas canvas({});
    for (const Depth& d : kDepths) {
        if (d.depth == host::ColourDepth::Direct) continue;
        struct Tried {
            host::PictureTuning t;
            double mean;
        };
        std::vector<Tried> tried;
        for (D dither : {D::None, D::Ordered, D::Diffusion})
            for (int grain : {1, 2, 4, 8})
                for (float intensity : {0.25f, 0.5f, 0.75f, 1.0f})
                    for (bool din : {false, true})
                        for (bool pre : {false, true})
                            for (float work : {0.5f, 1.0f}) {
                                // Without a dither, one pair of grain and intensity stands for all
                                // of them; otherwise the same setting would be tried 16 times and
                                // crowd the list of the best.
                                if (dither == D::None && (grain != 4 || intensity != 1.0f))
                                    continue;
                                // The values are given by position, so they must follow the order
                                // of PictureTuning's members. The fourth is held at false and not
                                // swept.
                                host::PictureTuning t{dither, grain, intensity, false,
                                                      din,    pre,   work};
                                // The one canvas is used for all tunings, so each must be set
                                // before the pictures are drawn with it.
                                canvas.tune(t);
                                double sum = 0;
                                for (const Picture& p : pictures)
                                    sum += drawn_distance(ours(canvas, p, d.depth, place), p,
                                                          place.col, place.row, place);
                                tried.push_back({t, sum / double(pictures.size())});
                            }
        std::sort(tried.begin(), tried.end(),
                  [](const Tried& a, const Tried& b) { return a.mean < b.mean; });
        std::printf("%s colours, mean distance over the pictures, best first:\n", d.name);
        // Indexed by the value of the dither, so the names must stand in the order of the enum.
        static constexpr const char* kDither[] = {"none", "ordered", "diffusion"};
        for (size_t k = 0; k < std::min<size_t>(tried.size(), 8); ++k) {
            const host::PictureTuning& t = tried[k].t;
            std::printf("  %6.2f  dither %-9s grain %d intensity %.2f %s%s work %.1f\n",
                        tried[k].mean, kDither[int(t.dither)], t.grain, t.intensity,
                        t.din99d ? "din99d" : "rgb", t.preprocess ? " preprocessed" : "", t.work);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool sweeping = argc > 1 && std::strcmp(argv[1], "--sweep") == 0;
    // An empty path means nothing is kept. The folder must already exist, as neither copy_file nor
    // ofstream creates one.
    const std::string keep = argc > 2 && std::strcmp(argv[1], "--keep") == 0 ? argv[2] : "";
    // The process number in the name keeps two benches running at once out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench-picture-distance-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out").string();

    host::HeadlessHost h;
    pc::Machine m(h);
    std::vector<Picture> pictures;
    for (const auto& file : pcx::demo_files()) {
        if (!file.name.ends_with(".pcx")) continue;
        Picture p{file.name, (dir / (file.name + ".png")).string(), {}};
        show_demo_picture(m, file.bytes);
        // Reads back what the machine now shows, so the reference is the picture after our own PCX
        // decoder and the emulated VGA.
        host::render_screen(m, p.frame);
        // The peers get the picture as the monitor shows it, 4:3 (timg keeps
        // a picture's proportions).
        if (auto e = host::write_png(four_by_three(p.frame), p.png); !e.empty()) {
            std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        if (!keep.empty())
            std::filesystem::copy_file(p.png, keep + "/" + p.name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        pictures.push_back(std::move(p));
    }
    // The box we draw in. Its size is also passed to the other programs, so all of them have the
    // same number of cells to work with.
    const host::PicturePlace place = host::place_symbols({kCols, kRows});
    if (sweeping) {
        sweep(pictures, place);
        std::filesystem::remove_all(dir);
        return 0;
    }
    const std::string size = std::to_string(place.cols) + "x" + std::to_string(place.rows);
    host::PictureCanvas canvas({});
    std::printf("distance to the picture, 0-255, lower is closer (%s cells)\n", size.c_str());
    std::printf("%-13s %-7s %7s %7s %7s %9s %9s\n", "picture", "colours", "ours", "chafa", "timg",
                "ours/chafa", "ours/timg");
    // Sums over the pictures for one depth. timg has a count of its own because it sits out some
    // depths and may fail to run.
    struct Sum {
        double ours = 0, chafa = 0, timg = 0;
        int timg_n = 0;
    };
    std::vector<Sum> sums(std::size(kDepths));
    for (const Picture& p : pictures) {
        for (size_t k = 0; k < std::size(kDepths); ++k) {
            const Depth& d = kDepths[k];
            const std::string our_bytes = ours(canvas, p, d.depth, place);
            const double o = drawn_distance(our_bytes, p, place.col, place.row, place);
            // A peer's drawing at the top-left; none when it did not run.
            auto peer = [&](const std::vector<std::string>& argv,
                            const char* who) -> std::optional<double> {
                if (!bench_run(argv, out)) return std::nullopt;
                // The line feed after the last row would scroll a terminal
                // as high as the picture (timg shows its cursor after it).
                std::string bytes = bench_read_all(out);
                // Goes round until a pass cuts nothing, because the endings can follow each other
                // in more than one order. With "\n" before "\x1b[?25h" the first pass removes the
                // escape sequence, the second the line feed, and the third finds nothing.
                for (bool cut = true; cut;) {
                    cut = false;
                    for (std::string_view end : {"\n", "\r", "\x1b[?25h"})
                        if (bytes.ends_with(end)) {
                            bytes.resize(bytes.size() - end.size());
                            cut = true;
                        }
                }
                // The bytes are kept after the cut, so the file holds exactly what is measured in
                // the next line.
                if (!keep.empty()) save(keep, p, d, who, bytes);
                return drawn_distance(bytes, p, 0, 0, place);
            };
            if (!keep.empty()) save(keep, p, d, "ours", our_bytes);
            const double c = peer({"chafa", "-f", "symbols", "-c", d.chafa_colours, "--symbols",
                                   "block+space-wide-ambiguous", "-s", size, "--stretch", p.png},
                                  "chafa")
                                 .value_or(-1);
            // A distance is never negative, so -1 can mark that timg has no result here; the tests
            // for t >= 0 below rely on it.
            double t = -1;
            if (d.timg_flag) {
                std::vector<std::string> timg = {"timg", "-g" + size, "-U"};
                // An empty flag is left out altogether, as it would otherwise reach timg as an
                // argument of its own.
                if (**d.timg_flag) timg.push_back(*d.timg_flag);
                timg.push_back(p.png);
                t = peer(timg, "timg").value_or(-1);
            }
            sums[k].ours += o;
            sums[k].chafa += c;
            if (t >= 0) {
                sums[k].timg += t;
                ++sums[k].timg_n;
            }
            // The dashes are padded to 7 and 9 characters, the widths of the numbers that replace
            // them, so the columns stay in line.
            char ts[16] = "      -", tr[16] = "        -";
            if (t >= 0) {
                std::snprintf(ts, sizeof ts, "%7.1f", t);
                std::snprintf(tr, sizeof tr, "%9.2f", o / t);
            }
            // The last two columns are ratios of distances: below 1 our drawing is the closer one.
            std::printf("%-13s %-7s %7.1f %7.1f %s %9.2f %s\n", p.name.c_str(), d.name, o, c, ts,
                        o / c, tr);
        }
    }
    std::printf("\nmean over the pictures\n");
    const double n = double(pictures.size());
    for (size_t k = 0; k < std::size(kDepths); ++k) {
        const Sum& s = sums[k];
        char ts[16] = "      -", tr[16] = "        -";
        if (s.timg_n) {
            std::snprintf(ts, sizeof ts, "%7.1f", s.timg / s.timg_n);
            std::snprintf(tr, sizeof tr, "%9.2f", (s.ours / n) / (s.timg / s.timg_n));
        }
        // Both sums cover the same pictures, so their ratio equals that of the means. It weights
        // pictures by their distance and is not the mean of the ratios in the rows above.
        std::printf("%-13s %-7s %7.1f %7.1f %s %9.2f %s\n", "all", kDepths[k].name, s.ours / n,
                    s.chafa / n, ts, s.ours / s.chafa, tr);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
