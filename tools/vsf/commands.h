#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vsf {

// The film tool's commands beyond check, dump and make; each takes the
// words after its name and returns the exit status: 0 done, 1 the film is
// at fault, 2 a bad command line, input that cannot be read or output that
// cannot be written.
int rec_command(const std::vector<std::string>& args);
int import_command(const std::vector<std::string>& args);
int export_command(const std::vector<std::string>& args);
int repair_command(const std::vector<std::string>& args);
int cut_command(const std::vector<std::string>& args);
int cat_command(const std::vector<std::string>& args);

// The whole of the file at `path` ("-": standard input); false with the
// reason in `why`. A FIFO, a socket or a device is refused, as reading it
// could wait for ever.
bool read_file(const char* path, std::string& out, std::string& why);

// "--max-pause SECONDS" as microseconds: a positive decimal number.
std::optional<uint64_t> parse_seconds(const std::string& s);

// Writes "vsf: WHAT" to standard error and returns 2.
int command_error(const std::string& what);

} // namespace vsf
