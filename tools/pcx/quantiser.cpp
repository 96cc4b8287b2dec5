#include "tools/pcx/quantiser.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <libimagequant.h>

namespace pcx {

namespace {

struct Entry {
    uint32_t colour;
    uint64_t count;
};

int component(uint32_t c, int axis) {
    return int(c >> (16 - 8 * axis) & 0xFF);
}

int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int v = component(a, axis) - component(b, axis);
        d += v * v;
    }
    return d;
}

uint32_t nearest_ega(uint32_t c) {
    uint32_t out = 0;
    for (int axis = 0; axis < 3; ++axis)
        out = out << 8 | uint32_t((component(c, axis) + 42) / 85 * 85);
    return out;
}

struct Box {
    size_t begin, end;
    int axis = 0, range = 0;
};

void measure(const std::vector<Entry>& entries, Box& box) {
    box.range = -1;
    for (int axis = 0; axis < 3; ++axis) {
        int lo = 255, hi = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, component(entries[i].colour, axis));
            hi = std::max(hi, component(entries[i].colour, axis));
        }
        if (hi - lo > box.range) box.range = hi - lo, box.axis = axis;
    }
}

uint32_t mean(const std::vector<Entry>& entries, const Box& box) {
    uint64_t sum[3] = {}, n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int axis = 0; axis < 3; ++axis)
            sum[axis] += uint64_t(component(entries[i].colour, axis)) * entries[i].count;
        n += entries[i].count;
    }
    // median_cut splits off no empty box; were there one, it would stand for
    // black rather than divide by zero.
    if (n == 0) return 0;
    uint32_t out = 0;
    for (int axis = 0; axis < 3; ++axis) out = out << 8 | uint32_t((sum[axis] + n / 2) / n);
    return out;
}

// Splits the widest box at its weighted median until there are enough.
std::vector<uint32_t> median_cut(std::vector<Entry> entries, int max_colours) {
    std::vector<Box> boxes{{0, entries.size()}};
    measure(entries, boxes[0]);
    while (int(boxes.size()) < max_colours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.range < b.range;
        });
        if (widest->range <= 0) break;
        Box box = *widest;
        const int axis = box.axis;
        std::sort(entries.begin() + std::ptrdiff_t(box.begin),
                  entries.begin() + std::ptrdiff_t(box.end),
                  [axis](const Entry& a, const Entry& b) {
                      int ca = component(a.colour, axis), cb = component(b.colour, axis);
                      return ca != cb ? ca < cb : a.colour < b.colour;
                  });
        uint64_t total = 0, run = 0;
        for (size_t i = box.begin; i < box.end; ++i) total += entries[i].count;
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            run += entries[i].count;
            cut = i + 1;
            if (2 * run >= total) break;
        }
        Box low{box.begin, cut}, high{cut, box.end};
        measure(entries, low);
        measure(entries, high);
        *widest = low;
        boxes.push_back(high);
    }
    std::vector<uint32_t> palette;
    for (const Box& b : boxes) palette.push_back(mean(entries, b));
    return palette;
}

// libimagequant's palette of at most `max_colours`; empty when it fails.
std::vector<uint32_t> imagequant_palette(const RgbImage& img, int max_colours) {
    const size_t n = size_t(img.width) * size_t(img.height);
    std::vector<uint8_t> rgba(n * 4, 0xFF);
    for (size_t i = 0; i < n; ++i) std::copy_n(&img.rgb[3 * i], 3, &rgba[4 * i]);
    std::vector<uint32_t> out;
    liq_attr* attr = liq_attr_create();
    if (!attr) return out;
    liq_set_max_colors(attr, max_colours);
    liq_set_speed(attr, 1);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), img.width, img.height, 0);
    liq_result* result = nullptr;
    if (image && liq_image_quantize(image, attr, &result) == LIQ_OK) {
        const liq_palette* pal = liq_get_palette(result);
        for (unsigned k = 0; k < pal->count; ++k)
            out.push_back(uint32_t(pal->entries[k].r) << 16 | uint32_t(pal->entries[k].g) << 8 |
                          pal->entries[k].b);
        liq_result_destroy(result);
    }
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return out;
}

size_t nearest(const std::vector<uint32_t>& palette, uint32_t c) {
    size_t best = 0;
    for (size_t k = 1; k < palette.size(); ++k)
        if (distance(c, palette[k]) < distance(c, palette[best])) best = k;
    return best;
}

struct Spread {
    int dx, dy, weight;
};
struct Filter {
    std::vector<Spread> to;
    int divisor;
    bool serpentine;
};

const Filter& filter(Dither d) {
    static const Filter kFloydSteinberg{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16, false};
    static const Filter kSerpentine{kFloydSteinberg.to, 16, true};
    static const Filter kSierra{{{1, 0, 5},
                                 {2, 0, 3},
                                 {-2, 1, 2},
                                 {-1, 1, 4},
                                 {0, 1, 5},
                                 {1, 1, 4},
                                 {2, 1, 2},
                                 {-1, 2, 2},
                                 {0, 2, 3},
                                 {1, 2, 2}},
                                32,
                                true};
    return d == Dither::Sierra ? kSierra : d == Dither::Serpentine ? kSerpentine : kFloydSteinberg;
}

// Each pixel the palette's nearest colour to it plus the error diffused
// from the pixels before it.
std::vector<uint8_t> diffused(const RgbImage& img, const std::vector<uint32_t>& palette, Dither d) {
    const Filter& f = filter(d);
    const int w = img.width, h = img.height;
    // Errors for the rows the filter reaches, two columns of margin each side.
    constexpr int kRows = 3, kMargin = 2;
    const size_t stride = size_t(w + 2 * kMargin);
    std::vector<float> err(kRows * stride * 3, 0.0f);
    auto at = [&](int x, int row) {
        return &err[((size_t(row) % kRows) * stride + size_t(x + kMargin)) * 3];
    };
    std::vector<uint8_t> out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const bool back = f.serpentine && y % 2 == 1;
        for (int i = 0; i < w; ++i) {
            const int x = back ? w - 1 - i : i;
            const size_t p = size_t(y) * size_t(w) + size_t(x);
            float want[3];
            uint32_t c = 0;
            for (int k = 0; k < 3; ++k) {
                want[k] = std::clamp(float(img.rgb[3 * p + size_t(k)]) + at(x, y)[k], 0.0f, 255.0f);
                c = c << 8 | uint32_t(std::lround(want[k]));
            }
            const size_t best = nearest(palette, c);
            out[p] = uint8_t(best);
            for (int k = 0; k < 3; ++k) {
                const float e = want[k] - float(component(palette[best], k));
                for (const Spread& s : f.to) {
                    const int tx = x + (back ? -s.dx : s.dx);
                    if (tx < 0 || tx >= w || y + s.dy >= h) continue;
                    at(tx, y + s.dy)[k] += e * float(s.weight) / float(f.divisor);
                }
            }
        }
        float* done = at(-kMargin, y);
        std::fill(done, done + stride * 3, 0.0f);
    }
    return out;
}

Quantised reduce(const RgbImage& img, const QuantiseOptions& o) {
    const int max_colours = o.max_colours;
    const bool ega = o.ega;
    auto source = [&](size_t i) { return ega ? nearest_ega(img.at(i)) : img.at(i); };
    const size_t n = size_t(img.width) * img.height;
    std::map<uint32_t, uint64_t> histogram;
    std::map<uint32_t, uint64_t> original;
    for (size_t i = 0; i < n; ++i) {
        ++histogram[source(i)];
        ++original[img.at(i)];
    }
    std::vector<Entry> entries;
    for (auto [colour, count] : histogram) entries.push_back({colour, count});

    Quantised q;
    q.source_colours = original.size();
    const bool fits = int(entries.size()) <= max_colours;
    // Nothing to dither when every pixel keeps its colour.
    const bool exact = fits && (!ega || std::all_of(original.begin(), original.end(), [](auto c) {
                           return nearest_ega(c.first) == c.first;
                       }));
    if (fits) {
        for (const Entry& e : entries) q.colours.push_back(e.colour);
    } else {
        if (o.palette == PaletteFrom::Imagequant && !ega)
            q.colours = imagequant_palette(img, max_colours);
        if (q.colours.empty()) q.colours = median_cut(entries, max_colours);
        if (ega) {
            for (uint32_t& c : q.colours) c = nearest_ega(c);
        }
    }

    // Colour numbers before they are ordered by use.
    std::vector<uint8_t> first(n);
    if (exact || o.dither == Dither::None) {
        std::unordered_map<uint32_t, uint8_t> index;
        for (const Entry& e : entries) index[e.colour] = uint8_t(nearest(q.colours, e.colour));
        for (size_t i = 0; i < n; ++i) first[i] = index[source(i)];
    } else {
        first = diffused(img, q.colours, o.dither);
    }
    // Most used first: colour numbers from C0h on cost the file a second byte
    // wherever they stand alone.
    std::vector<uint64_t> used(q.colours.size(), 0);
    for (uint8_t k : first) ++used[k];
    std::vector<uint8_t> order(q.colours.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = uint8_t(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return used[a] > used[b]; });
    std::vector<uint8_t> renumber(order.size());
    std::vector<uint32_t> colours(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        renumber[order[k]] = uint8_t(k);
        colours[k] = q.colours[order[k]];
    }
    q.colours = std::move(colours);

    q.image = Image(img.width, img.height);
    for (size_t i = 0; i < n; ++i) q.image.pixels[i] = renumber[first[i]];
    return q;
}

} // namespace

Quantised quantise(const RgbImage& img, const QuantiseOptions& o) {
    return reduce(img, o);
}

} // namespace pcx
