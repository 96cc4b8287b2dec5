// How close pcxmake convert's pictures come to their true-colour sources:
// for each way of choosing the palette and the pixels' colour numbers, the
// mean colour distance (RGB, 0 to 441) of the result from the source, as
// it is (each pixel) and as the eye sees it from a little way off (both
// averaged over 5 x 5 pixels), and the image data the PCX file needs
// (diaschau holds 65516 bytes). Sources: a gradient, and the demo show's
// pictures as the VGA shows them, scaled to the target's screen.
#include "bench/demo_screen.h"
#include "host/headless/headless_host.h"
#include "host/screen_image.h"
#include "pc/machine.h"
#include "tools/pcx/contact_sheet.h"
#include "tools/pcx/demo_pictures.h"
#include "tools/pcx/pcx_convert.h"
#include "tools/pcx/quantiser.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using pcx::Dither;
using pcx::PaletteFrom;

// Unpacks each 0xRRGGBB pixel into three bytes in the order red, green, blue, so 0x123456 becomes
// 12 34 56; the bits above the red byte are dropped. The other functions here rely on this layout
// of three values per pixel, row by row.
pcx::RgbImage rgb_of(const pc::Frame& f) {
    pcx::RgbImage img{f.width, f.height, {}};
    for (uint32_t c : f.rgb)
        img.rgb.insert(img.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    return img;
}

// The hue goes once round the colour wheel from left to right, and the brightness falls from 1 in
// the top row to 1/h in the bottom one, which therefore is not quite black.
pc::Frame gradient(int w, int h) {
    pc::Frame f{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double hue = 6.0 * x / w, v = 1.0 - double(y) / h;
            auto ch = [&](double offset) {
                // d is how far the shifted hue lies from 3 on a wheel of six, and a channel is
                // full from d = 2 upwards and off up to d = 1. At x = 0 red has d = 3 and gives
                // 255, while green (offset 4) and blue (offset 2) have d = 1 and give 0: pure red.
                const double d = std::fabs(std::fmod(hue + offset, 6.0) - 3.0);
                return uint32_t(std::lround(255 * v * std::clamp(d - 1.0, 0.0, 1.0)));
            };
            f.rgb.push_back(ch(0) << 16 | ch(4) << 8 | ch(2));
        }
    return f;
}

// A plain box average, two pixels each way, kept as unrounded doubles in the layout of img.rgb, so
// that mean_distance can compare it with another blurred picture value by value.
std::vector<double> blurred(const pcx::RgbImage& img) {
    const int w = img.width, h = img.height, r = 2;
    std::vector<double> out(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum[3] = {};
            int n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // Neighbours outside the picture are left out of both the sum and the count: a
                    // corner pixel averages 9 pixels, not 25. Dividing by 25 there would darken
                    // the edges. The pixel itself is always counted, so n is at least 1.
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += img.rgb[(size_t(sy) * size_t(w) + size_t(sx)) * 3 + size_t(k)];
                    ++n;
                }
            for (int k = 0; k < 3; ++k)
                out[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)] = sum[k] / n;
        }
    return out;
}

// Averages the straight-line RGB distance over the pixels; black against white gives about 441.7.
// Both vectors must have the same length, as b is read at a's indices, and at least one pixel, or
// the division is 0 by 0.
double mean_distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        sum += std::sqrt((a[i] - b[i]) * (a[i] - b[i]) +
                         (a[i + 1] - b[i + 1]) * (a[i + 1] - b[i + 1]) +
                         (a[i + 2] - b[i + 2]) * (a[i + 2] - b[i + 2]));
    return sum / double(a.size() / 3);
}

// A byte iterator does not convert to double, so the braces pick the vector's range constructor
// and each byte becomes one double.
std::vector<double> as_double(const pcx::RgbImage& img) {
    return {img.rgb.begin(), img.rgb.end()};
}

struct Way {
    const char* name;
    Dither dither;
    PaletteFrom palette;
};

// The source is scaled to the target's screen before anything is compared, so what the scaling
// loses is not counted against any way of choosing colours.
void measure(const char* source, const pc::Frame& picture, pcx::Target t) {
    const pcx::TargetInfo& info = pcx::target_info(t);
    const pcx::RgbImage img = rgb_of(pcx::scale_frame(picture, info.width, info.height));
    const std::vector<double> plain = as_double(img), seen = blurred(img);
    const Way ways[] = {
        {"median cut, nearest", Dither::None, PaletteFrom::MedianCut},
        {"median cut, Floyd-Steinberg", Dither::FloydSteinberg, PaletteFrom::MedianCut},
        {"median cut, serpentine FS", Dither::Serpentine, PaletteFrom::MedianCut},
        {"median cut, Sierra", Dither::Sierra, PaletteFrom::MedianCut},
        {"imagequant, nearest", Dither::None, PaletteFrom::Imagequant},
        {"imagequant, serpentine FS", Dither::Serpentine, PaletteFrom::Imagequant},
        {"imagequant, Sierra", Dither::Sierra, PaletteFrom::Imagequant},
    };
    for (const Way& way : ways) {
        // EGA gets only the median cut rows: four per source, against seven for each VGA target.
        if (way.palette == PaletteFrom::Imagequant && t == pcx::Target::Ega16) continue;
        const pcx::Quantised q =
            pcx::quantise(img, {info.colours, t == pcx::Target::Ega16, way.dither, way.palette});
        pcx::RgbImage out{img.width, img.height, {}};
        // The quantised pixels are colour numbers; looking each up in q.colours gives the picture
        // back as RGB, in the same size and layout as img.
        for (uint8_t k : q.image.pixels) {
            const uint32_t c = q.colours[k];
            out.rgb.insert(out.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
        // The file stays in memory and only its data region is measured, which is why the palettes
        // handed to the writers can stay zeroed.
        std::vector<uint8_t> file;
        pcx::Palette256 p256{};
        pcx::Palette16 p16{};
        file =
            t == pcx::Target::Vga256 ? pcx::write_256(q.image, p256) : pcx::write_16(q.image, p16);
        // A data region of exactly 65516 bytes still passes; 65517 is marked. The column widths
        // must match the heading printed in main.
        std::printf("%-9s %-16s %-28s %7.2f %7.2f %8zu%s\n", info.option + 2, source, way.name,
                    mean_distance(as_double(out), plain), mean_distance(blurred(out), seen),
                    pcx::data_region(file), pcx::data_region(file) > 65516 ? " too large" : "");
    }
}

} // namespace

int main() {
    std::printf("%-9s %-16s %-28s %7s %7s %8s\n", "target", "source", "palette, pixels", "pixel",
                "seen", "data");
    std::vector<std::pair<std::string, pc::Frame>> sources;
    // The gradient has to come first: the montage loop below starts at index 1 to leave it out.
    sources.push_back({"gradient", gradient(640, 480)});
    for (const auto& f : pcx::demo_files()) {
        if (!f.name.ends_with(".pcx")) continue;
        // A new machine for each picture, so no mode or palette carries over from the one before.
        // The frame is copied into sources and outlives the machine.
        host::HeadlessHost host;
        pc::Machine m(host);
        pc::Frame frame;
        m.run([&](pc::Machine& pm) {
            show_demo_picture(pm, f.bytes);
            host::render_screen(pm, frame);
        });
        sources.push_back({f.name, frame});
    }
    // The four side by side: more colours than any one screen holds.
    pc::Frame montage{640, 480, std::vector<uint32_t>(640 * 480)};
    for (size_t i = 1; i < sources.size(); ++i) {
        const pc::Frame tile = pcx::scale_frame(sources[i].second, 320, 240);
        // Indices 1 to 4 land at (0,0), (320,0), (0,240) and (320,240). The montage has room for
        // these four only; a fifth tile would start at row 480, past its end.
        const int x0 = int(i - 1) % 2 * 320, y0 = int(i - 1) / 2 * 240;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                montage.rgb[size_t(y0 + y) * 640 + size_t(x0 + x)] =
                    tile.rgb[size_t(y) * 320 + size_t(x)];
    }
    sources.push_back({"all four", montage});
    // The target is the outer loop, so the rows for one screen stand together and the sources can
    // be compared within it.
    for (pcx::Target t : {pcx::Target::Vga16, pcx::Target::Ega16, pcx::Target::Vga256})
        for (const auto& [name, frame] : sources) measure(name.c_str(), frame, t);
}
