#pragma once
#include <cstdint>
#include <string>

namespace pc {
class Machine;
}

// The line reader: reads a text file by lines through a DOS handle that the
// caller opened, without opening or closing anything itself.
namespace slideshow {

// Bytes in one chunk.
constexpr int NLINELENGT = 30;

// The text from the current position on, as at most NLINES chunks: a chunk
// is one line up to and including its CR LF when that fits in 30 bytes, or
// the next 30 bytes of a longer line. The bytes come back unchanged, and the
// file is left just after the last byte taken.
std::string FREADLN(pc::Machine& m, uint16_t NHANDLE, int NLINES);
// The current position, or 0 when the handle cannot be positioned.
int64_t FILEPOS(pc::Machine& m, uint16_t NHANDLE);
// The size, leaving the position as it was; 0 when the handle cannot be
// positioned.
int64_t FILESIZE(pc::Machine& m, uint16_t NHANDLE);

} // namespace slideshow
