#pragma once
#include "pc/machine.h"

#include <cstdint>

namespace player {

constexpr uint16_t EXIT_OK = 0;
constexpr uint16_t EXIT_ERROR = 1;
constexpr uint16_t EXIT_USAGE = 9;

// The player's one way out: gives back the critical-error vector, drops the
// kernel registration (and with it INT 6Fh and INT 1Ch when the player
// installed the kernel) and ends the process with the code. The screen stays
// as it is.
[[noreturn]] void player_exit(pc::Machine& m, uint16_t code);

// The first two steps of player_exit, for a process that ends another way
// (Ctrl-Break, a host that stops the run). Safe to repeat.
void player_release(pc::Machine& m);

} // namespace player
