/*
 * Hands out a batch file line by line through the caller's read callback, and tells whether the
 * file is UTF-8. Nothing is kept between calls: a line carries the offset of the next one, which
 * the caller passes back in. A UTF-8 line is gathered as raw bytes and turned into code page 437
 * only when its end is found, so it passes two limits, first one in bytes and then one in
 * characters.
 */
#include "batch/line_reader.h"

#include "pc/cp437.h"

namespace batch {

namespace {
constexpr size_t kChunk = 128;
// Enough UTF-8 for BATCH_LINE_MAX characters of four bytes and a byte
// order mark.
constexpr size_t kUtf8LineMax = 4 * BATCH_LINE_MAX + 3;
constexpr char32_t kByteOrderMark = 0xFEFF;

std::string utf8_line_to_cp437(std::string_view raw, bool file_start) {
    std::string out;
    while (!raw.empty() && out.size() < BATCH_LINE_MAX) {
        pc::Utf8Char ch = pc::utf8_decode(raw);
        if (ch.status == pc::Utf8Char::Status::Incomplete) break; // cut in the middle
        raw.remove_prefix(ch.length);
        if (ch.status == pc::Utf8Char::Status::Invalid) {
            out += '?';
            continue;
        }
        if (file_start && ch.cp == kByteOrderMark) continue;
        file_start = false;
        out += char(pc::unicode_to_cp437(ch.cp).value_or('?'));
    }
    return out;
}

} // namespace

BatchLine batch_read_line(const BatchRead& read, uint32_t offset, bool utf8) {
    BatchLine line;
    const size_t keep = utf8 ? kUtf8LineMax : BATCH_LINE_MAX;
    auto done = [&](uint32_t next, bool any) {
        line.end = !any;
        line.next = next;
        if (utf8) line.text = utf8_line_to_cp437(line.text, offset == 0);
        return line;
    };
    uint8_t buf[kChunk];
    uint32_t at = offset;
    bool any = false;
    for (;;) {
        size_t n = read(at, buf, kChunk);
        if (n == 0) return done(at, any);
        for (size_t i = 0; i < n; ++i) {
            uint8_t c = buf[i];
            // The next read starts at the Ctrl-Z again and finds the end.
            if (c == BATCH_CTRL_Z) return done(at + uint32_t(i), any);
            // Set by a lone CR or LF too, so an empty line is not taken for the end of the file,
            // and a last line without LF is still handed out.
            any = true;
            if (c == '\n') return done(at + uint32_t(i) + 1, any);
            if (c != '\r' && line.text.size() < keep) line.text += char(c);
        }
        at += uint32_t(n);
    }
}

bool batch_is_utf8(const BatchRead& read) {
    std::string pending; // a character cut by the end of a chunk
    bool wide = false;
    uint8_t buf[4096];
    for (uint32_t at = 0;;) {
        size_t n = read(at, buf, sizeof buf);
        bool last = n == 0;
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == BATCH_CTRL_Z) {
                // Shortening n ends this loop as well and keeps the bytes from Ctrl-Z on out of
                // the check.
                n = i;
                last = true;
            }
        }
        pending.append(reinterpret_cast<const char*>(buf), n);
        std::string_view rest = pending;
        while (!rest.empty()) {
            if (uint8_t(rest.front()) < 0x80) {
                rest.remove_prefix(1);
                continue;
            }
            pc::Utf8Char ch = pc::utf8_decode(rest);
            if (ch.status == pc::Utf8Char::Status::Invalid) return false;
            if (ch.status == pc::Utf8Char::Status::Incomplete) {
                // Nothing follows that could complete the character.
                if (last) return false;
                break;
            }
            wide = true;
            rest.remove_prefix(ch.length);
        }
        if (last) return wide;
        // rest points into pending, so the cut character is copied out before pending is replaced;
        // the next chunk is appended to it.
        pending = std::string(rest);
        at += uint32_t(n);
    }
}

} // namespace batch
