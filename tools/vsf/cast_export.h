#pragma once
#include "tools/vsf/export_formats.h"

#include <memory>

namespace vsf {

// Writes the screens as an asciicast of version 2 for a terminal of 80 x 25:
// each change as an output event of only the cells that changed, in 24-bit
// colour with the glyphs as Unicode, as the terminal host draws the PC's
// screen, and a last empty event when the film ends, so that a player holds
// its last screen as long as vsplay does.
std::unique_ptr<FrameSink> cast_export(const ExportTarget& t);

} // namespace vsf
