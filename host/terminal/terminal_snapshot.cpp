/*
 * Builds one self-contained string that paints the PC's current screen. It clears first, then
 * takes one of two ways: a graphics mode goes through a temporary TerminalPicture fixed to block
 * symbols, a text mode through a new ShownScreen and writer, with the cursor placed last.
 */
#include "host/terminal/terminal_snapshot.h"

#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/terminal_picture.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace host {

std::string terminal_repaint(pc::Machine& m, TermSize room) {
    TermCaps caps;
    caps.colours = ColourDepth::Direct;
    std::string out;
    append_clear(out, caps);
    if (!m.video.is_text_mode()) {
        TerminalPicture picture(PictureChoice{PictureProtocol::Symbols, ColourDepth::Direct});
        // The forced redraw makes the time of 0 harmless.
        picture.present(m, 0, out, room, true);
        return out;
    }
    ShownScreen shown(pc::Video::kCols, pc::Video::kRows);
    ScreenWriter writer(caps, pc::Video::kCols);
    bool mono = m.video.is_mono();
    auto cells = m.video.text_cells();
    writer.draw(out, cells, shown.update(cells, room.cols, room.rows), mono);
    pc::CursorInfo c = m.video.get_cursor(m.video.active_page());
    writer.cursor(out, term_cursor(c.col, c.row, c.start, c.end, mono), room.cols, room.rows);
    return out;
}

} // namespace host
