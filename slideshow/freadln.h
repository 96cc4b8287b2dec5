#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

// The line reader: reads a text file by lines through a DOS handle that the
// caller opened, without opening or closing anything itself.
namespace slideshow {

// Bytes in one chunk.
constexpr int NLINELENGT = 30;

// Where the first line of `text` ends: CR LF, or an LF alone as Linux
// editors end lines. `after_cr` says that the byte before the text was a
// CR, so that an LF at its start belongs to that CR's line end. A file with
// CR LF throughout therefore has exactly its CR LFs as line ends.
struct LineEnd {
    size_t at;     // where the line end starts
    size_t length; // 2 for CR LF, 1 for LF
};
std::optional<LineEnd> first_line_end(std::string_view text, bool after_cr = false);

// The text from the current position on, as at most NLINES chunks: a chunk
// is one line up to and including its line end when that fits in 30 bytes, or
// the next 30 bytes of a longer line. The bytes come back unchanged, and the
// file is left just after the last byte taken.
std::string FREADLN(pc::Machine& m, uint16_t NHANDLE, int NLINES);
// The current position, or 0 when the handle cannot be positioned.
int64_t FILEPOS(pc::Machine& m, uint16_t NHANDLE);
// The size, leaving the position as it was; 0 when the handle cannot be
// positioned.
int64_t FILESIZE(pc::Machine& m, uint16_t NHANDLE);

} // namespace slideshow
