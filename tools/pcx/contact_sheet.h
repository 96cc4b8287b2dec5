#pragma once
#include "pc/vga.h"

#include <ostream>
#include <string>

namespace pc {
class Machine;
}

namespace pcx {

// A tile's picture: every screen mode fills the same 4:3 monitor, so each
// picture is scaled to this size whatever its own.
constexpr int kTileWidth = 320, kTileHeight = 240;

// The pictures of the show file `show` (a DOS path in code page 437, on the
// machine's drives) in a grid, in the show's order: each as diaschau shows
// it, scaled to a tile, with its number, name and time under it in the PC's
// font. An entry diaschau does not show is a box with the message diaschau
// gives for it ("Datei nicht gefunden"). Inactive entries are passed over,
// as diaschau passes them. False, with the reason on `err` (code page 437),
// when the show file cannot be read.
struct Sheet {
    pc::Frame frame;
    int pictures = 0, not_shown = 0;
};
bool contact_sheet(pc::Machine& m, const std::string& show, Sheet& out, std::ostream& err);

// The picture scaled to w x h, each pixel the mean of the area it covers.
pc::Frame scale_frame(const pc::Frame& in, int w, int h);

} // namespace pcx
