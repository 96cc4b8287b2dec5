#pragma once
#include <optional>

namespace apps {

// The two Linux options of the DOS programs: --help or --version as the
// only word print to standard output and end with 0. Every other command
// line (and so a waehle mask "--help") goes to the program unchanged.
// Returns the exit code when the words were one of the two.
std::optional<int> answer_info_option(const char* program, int argc, char** argv, const char* help);

} // namespace apps
