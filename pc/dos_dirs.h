#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

class Machine;

// DOS folder services on the drive mapping: the current folder of a drive
// (3Bh, 47h) and the search for names with wildcards (4Eh, 4Fh).

// 3Bh. 0, or the DOS error code (3 when the path names no folder).
uint16_t dos_change_dir(Machine& m, std::string_view path);

// 47h: the current folder of a drive (0 = A:) from its root, "" at the root,
// else "HOME\\USER" with names as DOS shows them.
std::string dos_current_dir_text(Machine& m, int drive);

// 4Eh then 4Fh until none is left: the names of the files (and, with
// `folders`, the folders) that match the last part of `pattern`, a name with
// the wildcards * and ?, in the folder the rest of it names. Names come in
// their 8.3 form, upper case, sorted; none when the folder is not there.
std::vector<std::string> dos_matching_names(Machine& m, std::string_view pattern,
                                            bool folders = false);

// A DOS path as the folder that holds its last name ("." for the current
// one, "D:." or "SUB\\." otherwise) and that name.
std::pair<std::string, std::string_view> dos_split_folder(std::string_view path);

// Whether an 8.3 name matches a pattern with * and ? as DOS compares them:
// name and extension apart, * standing for the rest of its field.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

} // namespace pc
