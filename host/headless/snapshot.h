#pragma once
#include "pc/machine.h"
#include "pc/vga.h"

#include <string>
#include <vector>

namespace host {

// The text screen as 25 lines of UTF-8 (code page 437 mapped to Unicode).
std::vector<std::string> snapshot_lines(pc::Machine& m);

// File contents of the text snapshots: ".txt" the lines above, ".cells" each
// cell as four hex digits (character, attribute) separated by blanks; both
// end with a line "cursor X Y".
std::string snapshot_txt(pc::Machine& m);
std::string snapshot_cells(pc::Machine& m);

// Writes a snapshot of the screen in the format FILE's ending names (.txt,
// .cells, .png, or .ans: what the terminal host sends to an 80 x 25
// terminal, pictures in block symbols). Returns an error text, empty on
// success.
std::string write_snapshot(pc::Machine& m, const std::string& path);
// Whether write_snapshot knows the format of `path`.
bool snapshot_format_known(const std::string& path);

// Writes a frame as an 8-bit RGB PNG. Returns an error text, empty on success.
std::string write_png(const pc::Frame& frame, const std::string& path);

} // namespace host
