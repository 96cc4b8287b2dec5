/*
 * Clears the text screen and prints message lines, driving the machine's video object directly.
 */
#include "slideshow/console.h"

#include "pc/machine.h"
#include "pc/video.h"

namespace slideshow {

void CLEARSCRN(pc::Machine& m) {
    m.video.scroll_up(0, 0x07, 0, 0, pc::Video::kRows - 1, pc::Video::kCols - 1);
    m.video.set_cursor(m.video.active_page(), 0, 0);
}

// The break comes before the text, so the cursor stays right behind it.
void SAYLINE(pc::Machine& m, std::string_view text) {
    m.video.teletype('\r');
    m.video.teletype('\n');
    for (char c : text) m.video.teletype(uint8_t(c));
}

} // namespace slideshow
