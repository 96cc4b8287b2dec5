#pragma once
#include "tools/vsf/export_formats.h"

#include <memory>

namespace vsf {

// A video of the screens, drawn as pcrun draws its snapshots, 640 x 400,
// in the container and codecs the ending of t.out names (host::VideoFile):
// each screen one frame at the millisecond it appears.
std::unique_ptr<FrameSink> video_export(const ExportTarget& t);

} // namespace vsf
