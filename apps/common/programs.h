#pragma once
#include "pc/machine.h"

#include <span>
#include <string_view>

namespace apps {

using Entry = void (*)(pc::Machine&);

struct Program {
    const char* name;
    Entry entry;
    std::string_view extension; // what it puts on its file's name, if anything
};

// The programs on the PC's disk: the three tools and the batch interpreter.
std::span<const Program> programs();
// The one a name stands for, in any case, with or without .EXE or .COM.
const Program* find_program(std::string_view name);
// Puts them all in the machine's table, so that DOS EXEC can load them.
void install_programs(pc::Machine& m);

} // namespace apps
