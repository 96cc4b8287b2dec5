/*
 * Builds one line from chunks fetched through the callback and keeps nothing between calls: bytes
 * after the LF are discarded and fetched again when the caller passes `next` as the new offset.
 */
#include "batch/line_reader.h"

namespace batch {

namespace {
constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kChunk = 128;
} // namespace

BatchLine batch_read_line(const BatchRead& read, uint32_t offset) {
    BatchLine line;
    uint8_t buf[kChunk];
    uint32_t at = offset;
    bool any = false;
    for (;;) {
        size_t n = read(at, buf, kChunk);
        if (n == 0) {
            // A last line without LF still counts as a line; the call after it reports the end.
            line.end = !any;
            line.next = at;
            return line;
        }
        for (size_t i = 0; i < n; ++i) {
            uint8_t c = buf[i];
            if (c == kCtrlZ) {
                // The next read starts at the Ctrl-Z again and finds the end.
                line.end = !any;
                line.next = at + uint32_t(i);
                return line;
            }
            // Set before the LF test, so an empty line is not taken for the end.
            any = true;
            if (c == '\n') {
                line.next = at + uint32_t(i) + 1;
                return line;
            }
            if (c == '\r') continue;
            if (line.text.size() < BATCH_LINE_MAX) {
                line.text += char(c);
            } else {
                line.too_long = true;
            }
        }
        at += uint32_t(n);
    }
}

} // namespace batch
