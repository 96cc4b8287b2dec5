#pragma once
#include "apps/common/command_words.h"
#include "pc/machine.h"

#include <optional>
#include <string_view>

namespace apps {

// Runs one program on a PC whose screen and keyboard are this terminal,
// with the drives and words of its command line (see program_line; the
// program adds `extension` to its file's name), and returns its exit code.
// Without a terminal, with a bad --drive or with a word the PC cannot hold,
// one line goes to standard error and it returns kCannotRun.
int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&),
                    std::string_view extension = {});

// The machine's configuration from a DOS program's command line, or null
// when it said on standard error why there is none.
std::optional<pc::MachineConfig> program_config(std::string_view program, int argc, char** argv,
                                                std::string_view extension);

} // namespace apps
