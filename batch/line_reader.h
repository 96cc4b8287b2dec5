#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace batch {

// The longest line the interpreter takes: its input buffer holds 128 bytes
// with the closing CR.
constexpr size_t BATCH_LINE_MAX = 127;

// One line of a batch file, as the interpreter reads it from where the last
// one ended: up to LF, the CRs dropped; Ctrl-Z (1Ah) ends the file.
struct BatchLine {
    std::string text;      // code page 437, at most BATCH_LINE_MAX bytes
    bool too_long = false; // the line had more; the rest was read past
    bool end = false;      // no line was there: the file ended before it
    uint32_t next = 0;     // where the next line starts
};

// Reads up to `n` bytes at `offset` into `buf`; fewer at the end of the file.
using BatchRead = std::function<size_t(uint32_t offset, uint8_t* buf, size_t n)>;

BatchLine batch_read_line(const BatchRead& read, uint32_t offset);

} // namespace batch
