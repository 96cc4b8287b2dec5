// Build step: writes the code page 437 glyph table from a GNU Unifont .hex
// file (lines "XXXX:" + 32 hex digits for an 8x16 glyph).
#include "pc/cp437.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>

namespace {

// Gives -1 for anything but a hex digit, which main takes as a damaged glyph.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: font_gen UNIFONT.hex OUTPUT.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "font_gen: cannot read " << argv[1] << " (Debian package unifont)\n";
        return 1;
    }
    std::unordered_map<char32_t, std::string> narrow;
    for (std::string line; std::getline(in, line);) {
        size_t colon = line.find(':');
        // 33 is the colon plus 32 digits. Wide 16x16 glyphs have 64 digits and are passed over
        // here, as is any line without a colon.
        if (colon == std::string::npos || line.size() != colon + 33) continue;
        uint32_t cp = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + colon, cp, 16);
        // The number must fill the whole field before the colon; a field that is empty or has
        // other characters in it makes the line be skipped, not reported.
        if (ec != std::errc() || end != line.data() + colon) continue;
        // If a code point occurs twice, the later line wins.
        narrow[char32_t(cp)] = line.substr(colon + 1);
    }

    std::string table;
    for (int ch = 0; ch < 256; ++ch) {
        char32_t cp = pc::cp437_to_unicode(uint8_t(ch));
        // 32 zero digits make 16 empty rows, which stay for code points up to and including the
        // blank.
        std::string bits(32, '0');
        // Code points below the blank have no glyph of their own; the PC
        // shows them (character 0) as an empty cell.
        if (cp > 0x20) {
            auto it = narrow.find(cp);
            if (it == narrow.end()) {
                std::fprintf(stderr, "font_gen: no 8x16 glyph for U+%04X (character %02X)\n",
                             unsigned(cp), ch);
                return 1;
            }
            bits = it->second;
        }
        // The outer braces are for the std::array, the inner ones for the plain array inside it.
        table += "    {{";
        for (int row = 0; row < 16; ++row) {
            // Two digits make one row, so row 3 reads digits 6 and 7. The digits "3C" give 3 * 16
            // + 12 = 60, written as 0x3C.
            int hi = hex_digit(bits[row * 2]), lo = hex_digit(bits[row * 2 + 1]);
            if (hi < 0 || lo < 0) {
                std::fprintf(stderr, "font_gen: bad glyph data for U+%04X\n", unsigned(cp));
                return 1;
            }
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X", hi * 16 + lo);
            table += buf;
            if (row < 15) table += ",";
        }
        table += "}},\n";
    }

    // The output is opened only once the table is complete, so a missing or bad glyph leaves an
    // earlier output file untouched.
    std::ofstream out(argv[2]);
    out << "// Generated from GNU Unifont by font_gen at build time.\n"
           "#include \"host/font/cp437_font.h\"\n\n"
           "namespace host {\n\n"
           "namespace {\n"
           "const Glyph kGlyphs[256] = {\n"
        << table
        << "};\n"
           "} // namespace\n\n"
           "const Glyph& cp437_glyph(uint8_t ch) { return kGlyphs[ch]; }\n\n"
           "} // namespace host\n";
    // Closing flushes the buffer, so the test below sees late write errors as well as a failed
    // open; left to the destructor, they would go unnoticed.
    out.close();
    if (!out) {
        std::cerr << "font_gen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
