#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace batch {

// The longest line the interpreter takes: its input buffer holds 128 bytes
// with the closing CR.
constexpr size_t BATCH_LINE_MAX = 127;

// Ends a text file for DOS's batch interpreter and TYPE.
constexpr uint8_t BATCH_CTRL_Z = 0x1A;

// One line of a batch file, as the interpreter reads it from where the last
// one ended: up to LF, the CRs dropped, cut to BATCH_LINE_MAX characters
// (the rest is read past); Ctrl-Z ends the file.
struct BatchLine {
    std::string text;  // code page 437
    bool end = false;  // no line was there: the file ended before it
    uint32_t next = 0; // where the next line starts
};

// Reads up to `n` bytes at `offset` into `buf`; fewer at the end of the file.
using BatchRead = std::function<size_t(uint32_t offset, uint8_t* buf, size_t n)>;

// `utf8`: the file is written in UTF-8 (see batch_is_utf8); the line comes
// in code page 437, a character it lacks as '?', a byte order mark at the
// start of the file dropped.
BatchLine batch_read_line(const BatchRead& read, uint32_t offset, bool utf8 = false);

// The file up to its end or Ctrl-Z is valid UTF-8 with a character past
// ASCII in it: an editor of today wrote it, not one of DOS.
bool batch_is_utf8(const BatchRead& read);

} // namespace batch
