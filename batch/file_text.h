#pragma once
#include "batch/line_reader.h"
#include "pc/host_stamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace batch {

// A batch file's bytes as read under `stamp`: while the file's stamp stays
// (pc::HostStamp::still) its lines come from here, as they would from the
// file, and a GOTO finds its label without reading the file from its start.
struct BatchText {
    pc::HostStamp stamp;
    std::string bytes;
    // Label -> where the line after it starts, the first line of each name;
    // made at the first GOTO, for the code page the lines are read in.
    std::optional<std::map<std::string, uint32_t>> labels;
    bool labels_utf8 = false;
};

// The longest file kept so; a longer one is read from the file each time.
constexpr uint64_t BATCH_TEXT_MAX = 4 << 20;

// The whole file through `read`.
BatchText batch_text(const BatchRead& read, const pc::HostStamp& stamp);
// Reads the text's bytes as `read` reads the file's.
BatchRead batch_text_read(const BatchText& t);

// The label a line names as GOTO compares it: ":NAME" after delimiters;
// none for other lines and "::" remarks.
std::optional<std::string> batch_line_label(const BatchLine& line);
// Where the line after `label` starts in `t`, none without the label.
std::optional<uint32_t> batch_text_label(BatchText& t, const std::string& label, bool utf8);

} // namespace batch
