#pragma once
#include "pc/machine.h"

#include <string_view>

namespace apps {

// What a program's main returns when it could not run at all. No program
// answers with it: the DOS command tail leaves room for 125 characters.
constexpr int kCannotRun = 126;

// Runs one program on a PC whose screen and keyboard are this terminal,
// with the command-line words brought to code page 437. Without a terminal,
// or with a word the PC cannot hold, one line goes to standard error.
int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&));

} // namespace apps
