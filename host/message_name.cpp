/*
 * Rewrites a name so that it can be printed in a message without acting on the terminal.
 * message_name walks the bytes once, and utf8_length decides whether a byte from 0x80 up begins a
 * sequence that may be copied or has to be written out by hex_byte.
 */
#include "host/message_name.h"

#include <cstdint>

namespace host {

namespace {

// The length of the valid UTF-8 sequence at `s[i]` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t utf8_length(std::string_view s, size_t i) {
    const uint8_t b = uint8_t(s[i]);
    size_t n;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const uint8_t c = uint8_t(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. E2 82 AC gives 0x20AC, above
    // 0x800, and is accepted; E0 80 80 gives 0 and is refused as overlong.
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void hex_byte(std::string& out, uint8_t b) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

} // namespace

std::string message_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const uint8_t b = uint8_t(name[i]);
        if (b == '\\') {
            // Doubled so that a backslash typed in a name cannot be mistaken for the start of an
            // escape made here.
            out += "\\\\";
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            hex_byte(out, b);
            ++i;
        } else if (b < 0x80) {
            out += char(b);
            ++i;
        } else if (const size_t n = utf8_length(name, i); n == 0) {
            // Only this one byte is consumed, so a valid character right after a broken sequence
            // is still recognised.
            hex_byte(out, b);
            ++i;
        } else if (b == 0xC2 && uint8_t(name[i + 1]) < 0xA0) { // U+0080 to U+009F
            hex_byte(out, b);
            hex_byte(out, uint8_t(name[i + 1]));
            i += 2;
        } else {
            out.append(name.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace host
