#pragma once
#include "tools/vsf/export_formats.h"

#include <memory>

namespace vsf {

// An animated GIF of the 16 text colours, drawn as pcrun draws its
// snapshots (host::render_screen: the PC font, 640 x 400 for 80 x 25), that
// loops without end; each frame holds the part of the picture that changed
// and lasts until the next, to the hundredth of a second.
std::unique_ptr<FrameSink> gif_export(const ExportTarget& t);

} // namespace vsf
