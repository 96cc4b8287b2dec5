/*
 * Keeps a batch file's bytes in memory and finds labels in them. batch_text fills the copy, and
 * batch_text_read offers it through the same reader type as the file, so batch_read_line works on
 * both. batch_text_label builds its table with that reader and makes it anew when the utf8 flag
 * changes.
 */
#include "batch/file_text.h"

#include "batch/parse.h"

#include <algorithm>
#include <cstring>

namespace batch {

namespace {
constexpr size_t kPiece = 0x8000; // DOS reads at most 64 KiB at once
}

BatchText batch_text(const BatchRead& read, const pc::HostStamp& stamp) {
    BatchText t;
    t.stamp = stamp;
    for (;;) {
        size_t at = t.bytes.size();
        t.bytes.resize(at + kPiece);
        size_t n = read(uint32_t(at), reinterpret_cast<uint8_t*>(t.bytes.data() + at), kPiece);
        // Cut back to what really arrived. A short read goes on to the next; zero bytes or
        // BATCH_TEXT_MAX ends the loop.
        t.bytes.resize(at + n);
        if (n == 0 || t.bytes.size() >= BATCH_TEXT_MAX) break;
    }
    return t;
}

BatchRead batch_text_read(const BatchText& t) {
    // The reader refers to t and does not copy it, so t has to outlive it.
    return [&t](uint32_t offset, uint8_t* buf, size_t n) -> size_t {
        if (offset >= t.bytes.size()) return 0;
        n = std::min(n, t.bytes.size() - offset);
        std::memcpy(buf, t.bytes.data() + offset, n);
        return n;
    };
}

std::optional<std::string> batch_line_label(const BatchLine& line) {
    std::string_view t = line.text;
    while (!t.empty() && batch_is_delimiter(t.front())) t.remove_prefix(1);
    if (t.size() < 2 || t[0] != ':' || t[1] == ':') return std::nullopt;
    return batch_label(t.substr(1));
}

std::optional<uint32_t> batch_text_label(BatchText& t, const std::string& label, bool utf8) {
    if (!t.labels || t.labels_utf8 != utf8) {
        t.labels.emplace();
        t.labels_utf8 = utf8;
        BatchRead read = batch_text_read(t);
        for (uint32_t at = 0;;) {
            BatchLine line = batch_read_line(read, at, utf8);
            if (line.end) break;
            // emplace leaves an existing entry alone, so the first line of a name counts.
            if (auto name = batch_line_label(line)) t.labels->emplace(*name, line.next);
            at = line.next;
        }
    }
    auto it = t.labels->find(label);
    if (it == t.labels->end()) return std::nullopt;
    return it->second;
}

} // namespace batch
