#pragma once
#include "tools/vsf/export_formats.h"

#include <memory>

namespace vsf {

// The last screen as one PNG, drawn as pcrun draws its snapshots.
std::unique_ptr<FrameSink> png_end_export(const ExportTarget& t);

} // namespace vsf
