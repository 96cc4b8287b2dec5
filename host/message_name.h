#pragma once
#include <string>
#include <string_view>

namespace host {

// A name (a file's, a word of the command line) as it may stand in a
// message on a terminal: control bytes, DEL, the C1 controls and bytes that
// are not UTF-8 become \xNN and a backslash \\, so that a name cannot move
// the cursor, set a title or switch a character set. Valid UTF-8 stays.
std::string message_name(std::string_view name);

} // namespace host
