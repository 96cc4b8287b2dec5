#pragma once
#include <string_view>

namespace pc {
class Machine;
}

namespace slideshow {

// Clears the text screen and puts the cursor at row 0, column 0.
void CLEARSCRN(pc::Machine& m);
// Moves the output to the start of the next row, then writes the text
// (code page 437) at the cursor.
void SAYLINE(pc::Machine& m, std::string_view text);

} // namespace slideshow
