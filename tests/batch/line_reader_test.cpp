/*
 * Reads whole files held in strings through batch_read_line and compares the lines. lines_of plays
 * the interpreter: it starts at offset 0 and passes each line's next offset into the following
 * call until the reader reports the end.
 */
#include "batch/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// All lines of `file` as the interpreter reads them one after the other;
// "+" marks a line that was too long.
std::vector<std::string> lines_of(const std::string& file) {
    batch::BatchRead read = [&](uint32_t at, uint8_t* buf, size_t n) -> size_t {
        // At or past the end the callback gives 0 bytes; before it, the count is cut to what is
        // left, so the copy stays inside the string.
        if (at >= file.size()) return 0;
        n = std::min(n, file.size() - at);
        std::memcpy(buf, file.data() + at, n);
        return n;
    };
    std::vector<std::string> out;
    uint32_t at = 0;
    // The limit turns a reader that never reports the end into a failure instead of a hang.
    for (int guard = 0; guard < 1000; ++guard) {
        batch::BatchLine l = batch::batch_read_line(read, at);
        // The text that comes with the end mark is not kept, so a last line without a line end
        // must be returned before the end is reported.
        if (l.end) return out;
        EXPECT_GT(l.next, at);
        out.push_back(l.text + (l.too_long ? "+" : ""));
        at = l.next;
    }
    ADD_FAILURE() << "no end";
    return out;
}

TEST(BatchLineReader, LineEndsAndFileEnds) {
    using V = std::vector<std::string>;
    // A line keeps 127 characters at most. The rest is skipped up to its line feed: after 10000 z
    // the next line is B, not more z.
    struct Case {
        const char* what;
        std::string file;
        V lines;
    } cases[] = {
        {"CR LF", "ECHO A\r\nECHO B\r\n", {"ECHO A", "ECHO B"}},
        {"LF alone", "ECHO A\nECHO B\n", {"ECHO A", "ECHO B"}},
        {"no line end at the end", "A\nB", {"A", "B"}},
        {"empty lines stay", "\r\n\nA\n", {"", "", "A"}},
        {"a lone CR is dropped", "A\rB\n", {"AB"}},
        {"Ctrl-Z ends the file",
         "A\nB\x1A"
         "C\nD\n",
         {"A", "B"}},
        {"Ctrl-Z at a line start", "A\n\x1A\n", {"A"}},
        {"empty file", "", {}},
        {"127 fit", std::string(127, 'y') + "\n", {std::string(127, 'y')}},
        {"128 do not", std::string(128, 'y') + "\nB\n", {std::string(127, 'y') + "+", "B"}},
        {"a line of 10000", std::string(10000, 'z') + "\r\nB", {std::string(127, 'z') + "+", "B"}},
        {"code page 437 as it is", "ECHO \x84\x94\x81\xE1\n", {"ECHO \x84\x94\x81\xE1"}},
        {"NUL bytes stay", std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_of(c.file), c.lines) << c.what;
}

} // namespace
