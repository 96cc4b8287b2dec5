/*
 * Maps terminal cells to the PC's text screen: colours and flags to an attribute byte, Unicode
 * characters to code page 437. Colour indexes below 16 are translated by table, while others
 * become RGB and are matched to the nearest of the 16 text colours. Characters try the code page
 * first, then look-alikes, then letters without their accents, and end at kNoGlyph.
 */
#include "tools/vsf/cell_mapping.h"

#include "host/screen_image.h"
#include "pc/cp437.h"

#include <string_view>

namespace vsf {

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, light grey).
constexpr uint8_t kAnsiToPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Human colour distance, weighted by how much red there is ("redmean").
uint32_t distance(uint32_t a, uint32_t b) {
    const int r1 = int(a >> 16 & 0xFF), g1 = int(a >> 8 & 0xFF), b1 = int(a & 0xFF);
    const int r2 = int(b >> 16 & 0xFF), g2 = int(b >> 8 & 0xFF), b2 = int(b & 0xFF);
    const int rm = (r1 + r2) / 2, dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    // Green always weighs 4. Red weighs from 2 to nearly 3 as the mean red rises from 0 to 255,
    // and blue goes the other way. The squares are summed without a root, which is enough for
    // comparing.
    return uint32_t(((512 + rm) * dr * dr >> 8) + 4 * dg * dg + ((767 - rm) * db * db >> 8));
}

// The strict comparison lets the lower colour number win a tie.
uint8_t nearest(uint32_t rgb) {
    uint8_t best = 0;
    for (uint8_t i = 1; i < 16; ++i)
        if (distance(rgb, host::kTextColours[i]) < distance(rgb, host::kTextColours[best]))
            best = i;
    return best;
}

uint8_t foreground(const TermColour& c, bool bold) {
    switch (c.kind) {
    case TermColour::Kind::Default:
        return bold ? 15 : 7;
    case TermColour::Kind::Indexed:
        // Bold sets the intensity bit on the first eight colours: index 1, red, becomes 4 and with
        // bold 12. Indexes 8 to 15 carry that bit already, and colours matched by RGB ignore bold.
        if (c.index < 16) return uint8_t(kAnsiToPc[c.index] | (bold && c.index < 8 ? 8 : 0));
        return nearest(xterm_colour(c.index));
    case TermColour::Kind::Rgb:
        return nearest(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    return 7;
}

// Of all 16; a background then drops the intensity bit.
uint8_t background(const TermColour& c) {
    switch (c.kind) {
    case TermColour::Kind::Default:
        return 0;
    case TermColour::Kind::Indexed:
        // The result may still have the intensity bit, which pc_attribute needs if the colours are
        // swapped.
        return c.index < 16 ? kAnsiToPc[c.index] : nearest(xterm_colour(c.index));
    case TermColour::Kind::Rgb:
        return nearest(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    return 0;
}

// Both ends are included; a single character has `first` equal to `last`.
struct Range {
    char32_t first, last;
    uint8_t ch;
};

// Stand-ins for what code page 437 lacks, by look.
constexpr Range kStandIns[] = {
    {0x00A6, 0x00A6, '|'},
    {0x00A8, 0x00A8, '"'},
    {0x00A9, 0x00A9, 'c'},
    {0x00AE, 0x00AE, 'R'},
    {0x00B4, 0x00B4, '\''},
    {0x02C6, 0x02C6, '^'},
    {0x02DC, 0x02DC, '~'},
    {0x2010, 0x2015, '-'},
    {0x2018, 0x201B, '\''},
    {0x201C, 0x201F, '"'},
    {0x2026, 0x2026, '.'},
    {0x2032, 0x2032, '\''},
    {0x2033, 0x2033, '"'},
    {0x2039, 0x2039, '<'},
    {0x203A, 0x203A, '>'},
    {0x20AC, 0x20AC, 'E'},
    {0x2122, 0x2122, 'T'},
    {0x2212, 0x2212, '-'},
    {0x2713, 0x2714, 0xFB},
    {0x2717, 0x2718, 'x'},
    // Box drawing: heavy, dashed and rounded lines as the light ones.
    {0x2501, 0x2501, 0xC4},
    {0x2503, 0x2503, 0xB3},
    {0x2504, 0x2505, 0xC4},
    {0x2506, 0x2507, 0xB3},
    {0x2508, 0x2509, 0xC4},
    {0x250A, 0x250B, 0xB3},
    {0x250D, 0x250F, 0xDA},
    {0x2511, 0x2513, 0xBF},
    {0x2515, 0x2517, 0xC0},
    {0x2519, 0x251B, 0xD9},
    {0x251D, 0x2523, 0xC3},
    {0x2525, 0x252B, 0xB4},
    {0x252D, 0x2533, 0xC2},
    {0x2535, 0x253B, 0xC1},
    {0x253D, 0x254B, 0xC5},
    {0x254C, 0x254D, 0xC4},
    {0x254E, 0x254F, 0xB3},
    {0x256D, 0x256D, 0xDA},
    {0x256E, 0x256E, 0xBF},
    {0x256F, 0x256F, 0xD9},
    {0x2570, 0x2570, 0xC0},
    {0x2571, 0x2571, '/'},
    {0x2572, 0x2572, '\\'},
    {0x2573, 0x2573, 'X'},
    {0x2574, 0x2574, 0xC4},
    {0x2575, 0x2575, 0xB3},
    {0x2576, 0x2576, 0xC4},
    {0x2577, 0x2577, 0xB3},
    {0x2578, 0x2578, 0xC4},
    {0x2579, 0x2579, 0xB3},
    {0x257A, 0x257A, 0xC4},
    {0x257B, 0x257B, 0xB3},
    {0x257C, 0x257C, 0xC4},
    {0x257D, 0x257D, 0xB3},
    {0x257E, 0x257E, 0xC4},
    {0x257F, 0x257F, 0xB3},
    // Block elements: eighths to the nearest of the PC's halves and blocks.
    {0x2581, 0x2583, '_'},
    {0x2585, 0x2587, 0xDB},
    {0x2589, 0x258B, 0xDB},
    {0x258D, 0x258F, 0xDD},
    {0x2594, 0x2594, 0xDF},
    {0x2595, 0x2595, 0xDE},
    {0x2596, 0x2597, 0xDC},
    {0x2598, 0x2598, 0xDF},
    {0x2599, 0x2599, 0xDB},
    {0x259A, 0x259A, 0xB1},
    {0x259B, 0x259C, 0xDB},
    {0x259D, 0x259D, 0xDF},
    {0x259E, 0x259E, 0xB1},
    {0x259F, 0x259F, 0xDB},
    // Geometric shapes.
    {0x25AA, 0x25AB, 0xFE},
    {0x25B4, 0x25B4, 0x1E},
    {0x25B6, 0x25B6, 0x10},
    {0x25B8, 0x25B8, 0x10},
    {0x25BE, 0x25BE, 0x1F},
    {0x25C0, 0x25C0, 0x11},
    {0x25C2, 0x25C2, 0x11},
    {0x25C6, 0x25C6, 0x04},
    {0x25CF, 0x25CF, 0x07},
};

// The letters of U+00C0-U+017F without their accents.
constexpr std::string_view kBaseLetters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The table is indexed by code point less C0h, so it needs exactly 192 letters. One too few or too
// many would shift those behind it.
static_assert(kBaseLetters.size() == 0x180 - 0xC0);

} // namespace

// The search runs over all 16 colours even for a background, and the intensity bit is dropped
// afterwards: a match on 12 becomes 4.
uint8_t pc_colour_nearest(uint32_t rgb, bool is_background) {
    const uint8_t c = nearest(rgb);
    return is_background ? uint8_t(c & 7) : c;
}

// From 232 on it is a grey ramp, 080808h to EEEEEEh. From 16 to 231 it is a 6x6x6 cube: 208 less
// 16 is 192, whose digits in base 6 are 5, 2, 0, giving FF8700h. Below 16 the PC's own colours are
// used.
uint32_t xterm_colour(uint8_t index) {
    if (index >= 232) {
        const uint32_t v = 8 + 10 * uint32_t(index - 232);
        return v << 16 | v << 8 | v;
    }
    if (index < 16) return host::kTextColours[kAnsiToPc[index]];
    static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

uint8_t pc_attribute(const TermLook& look) {
    uint8_t fg = foreground(look.fg, look.bold);
    uint8_t bg = background(look.bg);
    // The swap must come before the mask. The former background keeps its intensity as a
    // foreground, while a bright foreground loses it as a background: bold default text reversed
    // turns 15 on 0 into 0 on 7, attribute 70h.
    if (look.reverse) std::swap(fg, bg);
    return uint8_t((look.blink ? 0x80 : 0) | (bg & 7) << 4 | fg);
}

uint8_t pc_char(char32_t cp) {
    // A cell without a character becomes a space.
    if (cp == 0) return ' ';
    // Control characters and 7Fh are kept out even if the code page has a glyph for them; they
    // match nothing below either and end as kNoGlyph.
    if (auto b = pc::unicode_to_cp437(cp); b && cp >= 0x20 && cp != 0x7F) return *b;
    for (const Range& r : kStandIns)
        if (cp >= r.first && cp <= r.last) return r.ch;
    if (cp >= 0xC0 && cp < 0x180) return uint8_t(kBaseLetters[cp - 0xC0]);
    return kNoGlyph;
}

} // namespace vsf
