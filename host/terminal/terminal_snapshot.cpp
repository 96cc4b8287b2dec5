#include "host/terminal/terminal_snapshot.h"

#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/terminal_picture.h"
#include "pc/machine.h"

namespace host {

std::string terminal_repaint(pc::Machine& m, TermSize room) {
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    if (!m.video.is_text_mode()) {
        TerminalPicture picture(PictureChoice{PictureProtocol::Symbols, ColourDepth::Direct});
        picture.present(m, 0, out, room, true);
        return out;
    }
    TermCaps caps;
    caps.colours = ColourDepth::Direct;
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
