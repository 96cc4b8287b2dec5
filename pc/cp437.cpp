/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8, and makes upper case in
 * three ways. One table indexed by byte serves the way out to Unicode, and a sorted copy of it,
 * searched by halves, serves the way back. Whole UTF-8 strings go through the decoder one
 * character at a time and then through that search. The case rules work on code page bytes alone
 * and need neither table.
 */
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc {

namespace {

// clang-format off
constexpr std::array<char16_t, 256> kUnicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1}, // β: the PC's ß doubles as beta
    {0x2126, 0xEA}, // ohm sign
    {0x2208, 0xEE}, // element of
    {0x03BC, 0xE6}, // μ
};

using Reverse = std::array<std::pair<char16_t, uint8_t>, 256>;

// Built on the first call and shared afterwards. The pairs sort by code point first, which the
// binary search in unicode_to_cp437 depends on.
const Reverse& reverse_table() {
    static const Reverse table = [] {
        Reverse r{};
        for (int i = 0; i < 256; ++i) r[size_t(i)] = {kUnicode[size_t(i)], uint8_t(i)};
        std::sort(r.begin(), r.end());
        return r;
    }();
    return table;
}

} // namespace

// A byte cannot index past the 256 entries, so no range check is needed.
char32_t cp437_to_unicode(uint8_t ch) {
    return kUnicode[ch];
}

// Does not reject surrogates or values above 10FFFFh; the caller passes a valid code point.
// U+263A, for example, takes the three-byte branch and gives E2 98 BA.
void utf8_append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string cp437_to_utf8(uint8_t ch) {
    std::string out;
    utf8_append(out, ch == 0 ? U' ' : cp437_to_unicode(ch));
    return out;
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    // One byte per character is only the lower bound: line-drawing glyphs take three bytes each,
    // so the string may still grow.
    out.reserve(bytes.size());
    for (char c : bytes) {
        uint8_t ch = uint8_t(c);
        utf8_append(out, ch == 0 ? U' ' : cp437_to_unicode(ch));
    }
    return out;
}

std::optional<uint8_t> unicode_to_cp437(char32_t cp) {
    // Comes before the table search so that control codes keep their own byte; the table knows
    // 01h-1Fh and 7Fh only as glyphs.
    if (cp < 0x80) return uint8_t(cp);
    for (const auto& [from, to] : kAliases)
        if (from == cp) return to;
    // The table holds 16-bit values, so nothing larger can match, and the cast below must not cut
    // a value short.
    if (cp > 0xFFFF) return std::nullopt;
    const Reverse& r = reverse_table();
    // Byte 0 is the smallest second member, so the search stops at the first pair with this code
    // point, or at the next larger one if there is none; hence the comparison that follows. U+00E9
    // finds 82h.
    auto it = std::lower_bound(r.begin(), r.end(), std::pair<char16_t, uint8_t>{char16_t(cp), 0});
    if (it == r.end() || it->first != cp) return std::nullopt;
    return it->second;
}

Utf8Char utf8_decode(std::string_view s) {
    using S = Utf8Char::Status;
    // Length 0 means nothing can be skipped yet: a caller that loops on the length must handle
    // Incomplete itself.
    if (s.empty()) return {S::Incomplete, 0, 0};
    uint8_t b0 = uint8_t(s[0]);
    if (b0 < 0x80) return {S::Ok, b0, 1};
    // Continuation bytes (80h-BFh) and F8h-FFh cannot start a character; they get 0 and are
    // skipped singly.
    size_t len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) return {S::Invalid, 0, 1};
    static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // The smallest code point that needs each length. It turns down overlong forms: C0 80 decodes
    // to 0, below 80h, and is Invalid with length 2.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t cp = b0 & kLeadMask[len];
    for (size_t i = 1; i < len; ++i) {
        // Reached only while the bytes so far fit: E2 98 is Incomplete, but E2 41 is Invalid with
        // length 1, and the 41h is read again as a character.
        if (i >= s.size()) return {S::Incomplete, 0, 0};
        uint8_t b = uint8_t(s[i]);
        // A broken sequence is skipped up to the byte that broke it, which
        // may start the next character.
        if ((b & 0xC0) != 0x80) return {S::Invalid, 0, i};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {S::Invalid, 0, len};
    return {S::Ok, cp, len};
}

std::optional<std::string> utf8_to_cp437(std::string_view utf8, std::string* bad) {
    std::string out;
    while (!utf8.empty()) {
        Utf8Char c = utf8_decode(utf8);
        // Incomplete at the end of the text lands here too. Exactly one byte is copied, not
        // c.length, because that is 0 for Incomplete and the loop would never end.
        if (c.status != Utf8Char::Status::Ok) {
            out += utf8[0];
            utf8.remove_prefix(1);
            continue;
        }
        auto b = unicode_to_cp437(c.cp);
        if (!b) {
            // Copies the character's own UTF-8 bytes, before the prefix is removed. `bad` is left
            // untouched on success.
            if (bad) *bad = std::string(utf8.substr(0, c.length));
            return std::nullopt;
        }
        out += char(*b);
        utf8.remove_prefix(c.length);
    }
    return out;
}

namespace {
// The parameter type picks the single-byte overload of a rule that shares its name with a string
// version. The cast to uint8_t keeps bytes from 80h up from turning negative where char is signed.
template <uint8_t (*Rule)(uint8_t)> std::string upper_by(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(Rule(uint8_t(c)));
    return out;
}
} // namespace

uint8_t cp437_upper_ascii_letters(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - ('a' - 'A')) : c;
}

std::string cp437_upper_ascii_letters(std::string_view s) {
    return upper_by<cp437_upper_ascii_letters>(s);
}

// Other accented letters stay: é (82h) is unchanged here, while cp437_upper_dos makes it 90h.
uint8_t cp437_upper_ascii_and_umlauts(uint8_t c) {
    switch (c) {
    case 0x84:
        return 0x8E;
    case 0x94:
        return 0x99;
    case 0x81:
        return 0x9A;
    default:
        return cp437_upper_ascii_letters(c);
    }
}

uint8_t cp437_upper_dos(uint8_t c) {
    struct Pair {
        uint8_t lower, upper;
    };
    // Letters whose capital the code page lacks are absent and pass through unchanged, such as à
    // (85h).
    static constexpr Pair kCapitals[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                                         {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
    for (const auto& p : kCapitals)
        if (p.lower == c) return p.upper;
    return cp437_upper_ascii_letters(c);
}

std::string cp437_upper_dos(std::string_view s) {
    return upper_by<cp437_upper_dos>(s);
}

} // namespace pc
