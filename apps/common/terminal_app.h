#pragma once
#include "apps/common/command_words.h"
#include "pc/machine.h"

#include <string_view>

namespace apps {

// Runs one program on a PC whose screen and keyboard are this terminal,
// with the command-line words brought to code page 437, and returns its exit
// code. Without a terminal, or with a word the PC cannot hold, one line goes
// to standard error and it returns kCannotRun.
int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&));

} // namespace apps
