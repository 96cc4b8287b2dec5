/*
 * Reduces a true-colour picture to a palette and colour numbers. reduce counts the distinct
 * colours; if there are too many, median_cut groups them into boxes and takes each box's mean as a
 * palette colour. Every distinct colour is then matched to its nearest palette entry, the entries
 * are renumbered by use, and the pixels are looked up last. For the EGA the colours are moved onto
 * its 64 before counting, and the means once more after the cut.
 */
#include "tools/pcx/quantiser.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace pcx {

namespace {

struct Entry {
    uint32_t colour;
    uint64_t count;
};

// Axis 0 is red, 1 green, 2 blue: shifts of 16, 8 and 0 bits.
int component(uint32_t c, int axis) {
    return int(c >> (16 - 8 * axis) & 0xFF);
}

// The square of the distance is enough for comparing, and at most 3 * 255 * 255 = 195075 fits an
// int.
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int axis = 0; axis < 3; ++axis) {
        int v = component(a, axis) - component(b, axis);
        d += v * v;
    }
    return d;
}

// Rounds each component to a multiple of 85 (55h): 42 gives 0, 43 gives 85, 127 gives 85 and 128
// gives 170.
uint32_t nearest_ega(uint32_t c) {
    uint32_t out = 0;
    for (int axis = 0; axis < 3; ++axis)
        out = out << 8 | uint32_t((component(c, axis) + 42) / 85 * 85);
    return out;
}

// A stretch of the entries from `begin` up to but not including `end`, with the component that
// spreads widest in it and by how much.
struct Box {
    size_t begin, end;
    int axis = 0, range = 0;
};

void measure(const std::vector<Entry>& entries, Box& box) {
    // Below any real spread, so a box of one colour ends with range 0. On a tie the earlier axis
    // stays.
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

// Weighted by pixels, with n / 2 added to round: component 10 once and 20 twice give (50 + 1) / 3
// = 17.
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
    // The boxes split the entries among them without gaps or overlaps; each step replaces one box
    // by two.
    std::vector<Box> boxes{{0, entries.size()}};
    measure(entries, boxes[0]);
    while (int(boxes.size()) < max_colours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.range < b.range;
        });
        // The entries are distinct colours, so a widest range of 0 means that each box is down to
        // one and nothing is left to split.
        if (widest->range <= 0) break;
        Box box = *widest;
        const int axis = box.axis;
        // Sorts just this box's stretch, which leaves the other boxes valid. Equal components are
        // ordered by the whole colour, so the result does not hang on how std::sort treats ties.
        std::sort(entries.begin() + std::ptrdiff_t(box.begin),
                  entries.begin() + std::ptrdiff_t(box.end),
                  [axis](const Entry& a, const Entry& b) {
                      int ca = component(a.colour, axis), cb = component(b.colour, axis);
                      return ca != cb ? ca < cb : a.colour < b.colour;
                  });
        uint64_t total = 0, run = 0;
        for (size_t i = box.begin; i < box.end; ++i) total += entries[i].count;
        size_t cut = box.begin + 1;
        // Stops short of the last entry, so both halves keep at least one. Counts 6, 1, 1 are cut
        // after the first (12 >= 8); counts 1, 1, 8 after the second.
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

Quantised reduce(const RgbImage& img, int max_colours, bool ega) {
    auto source = [&](size_t i) { return ega ? nearest_ega(img.at(i)) : img.at(i); };
    const size_t n = size_t(img.width) * img.height;
    std::map<uint32_t, uint64_t> histogram;
    // Counts the colours before they are moved to the EGA's, so source_colours describes the
    // picture as it came.
    std::map<uint32_t, uint64_t> original;
    for (size_t i = 0; i < n; ++i) {
        ++histogram[source(i)];
        ++original[img.at(i)];
    }
    std::vector<Entry> entries;
    for (auto [colour, count] : histogram) entries.push_back({colour, count});

    Quantised q;
    q.source_colours = original.size();
    if (int(entries.size()) <= max_colours) {
        for (const Entry& e : entries) q.colours.push_back(e.colour);
    } else {
        q.colours = median_cut(entries, max_colours);
        if (ega) {
            // A mean of EGA colours is seldom one itself. Should two land on the same colour, the
            // strict comparison below gives the pixels to the first.
            for (uint32_t& c : q.colours) c = nearest_ega(c);
        }
    }

    // Found once for each distinct colour rather than for each pixel. The number is a byte, so the
    // palette may hold at most 256 colours.
    std::unordered_map<uint32_t, uint8_t> index;
    for (const Entry& e : entries) {
        size_t best = 0;
        for (size_t k = 1; k < q.colours.size(); ++k)
            if (distance(e.colour, q.colours[k]) < distance(e.colour, q.colours[best])) best = k;
        index[e.colour] = uint8_t(best);
    }
    // Most used first: colour numbers from C0h on cost the file a second byte
    // wherever they stand alone.
    std::vector<uint64_t> used(q.colours.size(), 0);
    for (const Entry& e : entries) used[index[e.colour]] += e.count;
    std::vector<uint8_t> order(q.colours.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = uint8_t(k);
    // Stable, so colours used equally often keep their order and the numbering is reproducible.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return used[a] > used[b]; });
    std::vector<uint8_t> renumber(order.size());
    std::vector<uint32_t> colours(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        // `order` leads from new number to old, `renumber` back. Uses of 5, 9, 7 give order 1, 2,
        // 0, so old number 0 becomes 2.
        renumber[order[k]] = uint8_t(k);
        colours[k] = q.colours[order[k]];
    }
    q.colours = std::move(colours);

    q.image = Image(img.width, img.height);
    // Goes through the same source() as the count above, so each colour looked up is in `index`.
    for (size_t i = 0; i < n; ++i) q.image.pixels[i] = renumber[index[source(i)]];
    return q;
}

} // namespace

Quantised quantise(const RgbImage& img, int max_colours) {
    return reduce(img, max_colours, false);
}

Quantised quantise_ega(const RgbImage& img, int max_colours) {
    return reduce(img, max_colours, true);
}

} // namespace pcx
