#pragma once
#include "tools/vsf/export_formats.h"

#include <memory>

namespace vsf {

// One PNG a screen, drawn as pcrun draws its snapshots, in folder t.out
// (00001.png, ...) and frames.txt, a line each: file, start and length in
// milliseconds.
std::unique_ptr<FrameSink> png_frames_export(const ExportTarget& t);

} // namespace vsf
