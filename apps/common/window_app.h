#pragma once
#include "pc/machine.h"

#include <string_view>

namespace apps {

// Runs one program on a PC whose screen is this terminal until a graphics
// mode is set, then a window (with no terminal, started from a desktop, the
// window from the start). The command-line words go to the PC in code page
// 437, what has no character there byte for byte. `prepare` may fill the
// machine (its program table) before the program starts.
// The drives and words come as for run_on_terminal.
int run_in_window(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&),
                  void (*prepare)(pc::Machine&) = nullptr, std::string_view extension = {});

} // namespace apps
