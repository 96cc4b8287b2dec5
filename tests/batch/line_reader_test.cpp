/*
 * Feeds in-memory files to batch_read_line and batch_is_utf8 and compares what comes back. A small
 * reader hands out bytes by offset in place of a disk; lines_of then walks a file by starting each
 * read at the next offset of the line before, until the end flag comes. One test covers line ends,
 * Ctrl-Z and the limit of 127 characters, the other the detection of UTF-8 and its conversion to
 * code page 437.
 */
#include "batch/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The lambda keeps a reference, so the string must outlive the reader returned here.
batch::BatchRead reader(const std::string& file) {
    return [&file](uint32_t at, uint8_t* buf, size_t n) -> size_t {
        // Leaving here past the end also keeps the subtraction below from wrapping round.
        if (at >= file.size()) return 0;
        // Near the end the read comes up short: at 3 in a file of 5 bytes, a request for 10 gives
        // 2.
        n = std::min(n, file.size() - at);
        std::memcpy(buf, file.data() + at, n);
        return n;
    };
}

// All lines of `file` as the interpreter reads them one after the other.
std::vector<std::string> lines_of(const std::string& file, bool utf8 = false) {
    batch::BatchRead read = reader(file);
    std::vector<std::string> out;
    uint32_t at = 0;
    // Caps the walk at 1000 reads, so a position that stands still fails the test instead of
    // hanging it.
    for (int guard = 0; guard < 1000; ++guard) {
        batch::BatchLine l = batch::batch_read_line(read, at, utf8);
        // Tested before the text is used: a last line without a line end arrives with the flag
        // unset, and the read after it reports the end.
        if (l.end) return out;
        EXPECT_GT(l.next, at);
        out.push_back(l.text);
        at = l.next;
    }
    ADD_FAILURE() << "no end";
    return out;
}

TEST(BatchLineReader, LineEndsAndFileEnds) {
    using V = std::vector<std::string>;
    // Strings with a zero byte need their length spelled out, as in the last case, and \x1A is a
    // literal of its own because a following C would count as a hex digit.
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
        {"128 are cut to 127", std::string(128, 'y') + "\nB\n", {std::string(127, 'y'), "B"}},
        {"a line of 10000", std::string(10000, 'z') + "\r\nB", {std::string(127, 'z'), "B"}},
        {"code page 437 as it is", "ECHO \x84\x94\x81\xE1\n", {"ECHO \x84\x94\x81\xE1"}},
        {"NUL bytes stay", std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_of(c.file), c.lines) << c.what;
}

TEST(BatchLineReader, Utf8FilesComeInCodePage437) {
    struct Case {
        const char* what;
        std::string file;
        // The expected answer of batch_is_utf8; when false, lines stays empty and goes unchecked.
        bool utf8;
        std::vector<std::string> lines; // when read as UTF-8
    } cases[] = {
        {"umlauts",
         "ECHO \xC3\x9C"
         "berblick f\xC3\xBCr \xC3\x9F\n:M\xC3\xA4rz\n",
         true,
         {"ECHO \x9A"
          "berblick f\x81r \xE1",
          ":M\x84rz"}},
        {"no glyph in code page 437",
         "ECHO \xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9\n",
         true,
         {"ECHO ? ? \x82"}},
        {"a byte order mark at the start goes",
         "\xEF\xBB\xBF@ECHO OFF\n\xC3\xA4\n",
         true,
         {"@ECHO OFF", "\x84"}},
        {"127 characters of two bytes each, then the cut",
         [] {
             std::string s;
             // 130 characters make 260 bytes, yet 127 characters come back: the limit counts
             // converted characters, not bytes read.
             for (int i = 0; i < 130; ++i) s += "\xC3\xA4";
             return s + "\nB\n";
         }(),
         true,
         {std::string(127, '\x84'), "B"}},
        {"code page 437 is no UTF-8", "ECHO \x84\x94\x81\n", false, {}},
        {"a cut character at the end is no UTF-8", "ECHO \xC3", false, {}},
        {"ASCII alone reads as before", "ECHO a\n", false, {}},
        {"past Ctrl-Z nothing counts", "ECHO \xC3\xA4\n\x1A\x84\x94", true, {"ECHO \x84"}},
        {"a character across the chunk boundary",
         std::string(4095, 'a') + "\xC3\xA4" + std::string(10, 'b'),
         true,
         {std::string(127, 'a')}},
    };
    // In the last case 0xC3 sits at offset 4095 and 0xA4 at 4096, so the pair straddles a multiple
    // of 4096.
    for (const auto& c : cases) {
        EXPECT_EQ(batch::batch_is_utf8(reader(c.file)), c.utf8) << c.what;
        if (c.utf8) {
            EXPECT_EQ(lines_of(c.file, true), c.lines) << c.what;
        }
    }
}

} // namespace
