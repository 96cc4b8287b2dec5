#pragma once
#include "pc/machine.h"

#include <cstdint>

namespace player {

// Paints the text of a REC_TEXT record from (col, row) in attr: ordinary
// characters in runs of up to 255 per write, the repeat escape (01h count
// character) as one fill, the attribute escape (02h attribute) switching the
// attribute for the rest of the text. The cursor does not move. An escape
// whose argument bytes would lie beyond the n bytes of the text ends the
// painting there: nothing past the text is read.
void render_text(pc::Machine& m, int16_t col, int16_t row, uint8_t attr, pc::FarPtr text,
                 uint16_t n);

// col += n, then whole rows of 80 columns carried into row (not limited).
void advance_position(int16_t& col, int16_t& row, uint16_t n);

} // namespace player
