#pragma once
#include "host/terminal/raw_terminal.h"

#include <string>

namespace pc {
class Machine;
}

namespace host {

// What the terminal host sends to draw the PC's screen afresh on a terminal
// of `room` cells with 24-bit colour, graphics modes in block symbols: a
// snapshot that a terminal shows with cat.
std::string terminal_repaint(pc::Machine& m, TermSize room);

} // namespace host
