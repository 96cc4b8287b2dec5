#include "host/terminal/term_glyphs.h"

#include <string_view>

namespace host {

namespace {

// ASCII stand-ins for 00h-1Fh, then for 80h-FFh.
constexpr std::string_view kLow = " oov+++o#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHigh = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
                                   "aiounNao?--?\?!<>###|++++++|+++++"
                                   "++++-++++++++-+++++++++++++#####"
                                   "asGpSsutFOOd8oen=#><()/~'..vn2# ";

struct AcsEntry {
    uint8_t cp437;
    char acs;
};

// The VT100's line-drawing set: j k l m corners, n cross, t u v w tees,
// q horizontal, x vertical, a shade, 0 block, and its symbols.
constexpr AcsEntry kAcs[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xDC, '0'},
    {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'},
    {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
};

static_assert(kLow.size() == 32 && kHigh.size() == 128);

} // namespace

AsciiGlyph ascii_glyph(uint8_t ch) {
    AsciiGlyph g{0, char(ch)};
    if (ch < 0x20) g.ascii = kLow[ch];
    if (ch == 0x7F) g.ascii = '^';
    if (ch >= 0x80) g.ascii = kHigh[ch - 0x80];
    for (const AcsEntry& e : kAcs)
        if (e.cp437 == ch) g.acs = e.acs;
    return g;
}

} // namespace host
