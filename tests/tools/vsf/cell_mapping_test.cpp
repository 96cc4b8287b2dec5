/*
 * Pins down how a terminal cell becomes a PC text cell: one table feeds colour looks to
 * pc_attribute, the other feeds code points to pc_char. Both tables are plain data walked by a
 * single loop, so a new mapping needs just a new row. The small colour builders keep the rows
 * short.
 */
#include "tools/vsf/cell_mapping.h"

#include <gtest/gtest.h>

namespace {

using vsf::TermColour;
using vsf::TermLook;

TermColour def() {
    return {};
}
// Terminal numbering, not the PC's: ANSI 1 is red and 4 is blue, while the PC has them the other
// way round, so red on blue gives 0x14.
TermColour idx(uint8_t i) {
    return {TermColour::Kind::Indexed, i};
}
TermColour rgb(uint8_t r, uint8_t g, uint8_t b) {
    return {TermColour::Kind::Rgb, 0, r, g, b};
}

// The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. Reverse swaps
// first and then drops the background's intensity: bright white on blue (15 on 1) becomes 1 on 7,
// 0x71.
TEST(CellMapping, TerminalLooksBecomeTheNearestPcAttribute) {
    struct Case {
        const char* what;
        TermLook look;
        uint8_t attr;
    } cases[] = {
        {"defaults", {def(), def()}, 0x07},
        {"ANSI red on blue", {idx(1), idx(4)}, 0x14},
        {"ANSI yellow is the PC's brown", {idx(3), def()}, 0x06},
        {"bright yellow", {idx(11), def()}, 0x0E},
        {"bold brightens 0-7", {idx(2), def(), true}, 0x0A},
        {"bold on the default", {def(), def(), true}, 0x0F},
        {"bold leaves 8-15", {idx(9), def(), true}, 0x0C},
        {"a bright background drops intensity", {def(), idx(12)}, 0x17},
        {"cube red 196 is nearer the dark red", {idx(196), def()}, 0x04},
        {"cube 203", {idx(203), def()}, 0x0C},
        {"grey ramp 240", {idx(240), def()}, 0x08},
        {"grey ramp 252", {idx(252), def()}, 0x07},
        {"24-bit orange-brown", {rgb(0xAA, 0x55, 0x00), def()}, 0x06},
        {"24-bit near cyan", {rgb(0x10, 0xA0, 0xB0), def()}, 0x03},
        {"24-bit white background", {def(), rgb(255, 255, 255)}, 0x77},
        {"reverse of the defaults", {def(), def(), false, false, true}, 0x70},
        {"reverse of bright white on blue", {idx(15), idx(4), false, false, true}, 0x71},
        {"blink", {idx(7), idx(0), false, true}, 0x87},
    };
    for (const Case& c : cases) EXPECT_EQ(vsf::pc_attribute(c.look), c.attr) << c.what;
}

TEST(CellMapping, CharactersTakeTheirCodePageByteOrAStandIn) {
    struct Case {
        char32_t cp;
        uint8_t ch;
    } cases[] = {
        {0, ' '},
        {U'A', 'A'},
        {U'~', '~'},
        {U'ä', 0x84},
        {U'ß', 0xE1},
        {U'═', 0xCD},
        {U'█', 0xDB},
        {U'☺', 0x01},
        {U'☻', 0x02},
        {U'→', 0x1A},
        {U'⌂', 0x7F},
        {U'“', '"'},
        {U'’', '\''},
        {U'—', '-'},
        {U'…', '.'},
        {U'━', 0xC4},
        {U'┃', 0xB3},
        {U'╭', 0xDA},
        {U'╯', 0xD9},
        {U'┏', 0xDA},
        {U'╋', 0xC5},
        {U'▁', '_'},
        {U'▆', 0xDB},
        {U'▘', 0xDF},
        {U'✔', 0xFB},
        {U'€', 'E'},
        {U'ã', 'a'},
        {U'Š', 'S'},
        {U'ł', 'l'},
        {U'Ø', 'O'},
        {U'中', vsf::kNoGlyph},
        {0x1F600, vsf::kNoGlyph},
    };
    // The cast makes the stream print the code point as a number.
    for (const Case& c : cases)
        EXPECT_EQ(vsf::pc_char(c.cp), c.ch) << "U+" << std::hex << uint32_t(c.cp);
}

} // namespace
