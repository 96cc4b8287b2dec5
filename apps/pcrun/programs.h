#pragma once
#include "pc/machine.h"

#include <span>
#include <string_view>

namespace pcrun {

using Entry = void (*)(pc::Machine&);

struct Program {
    const char* name;
    Entry entry;
};

// The programs pcrun can start, and the one named `name` (any case).
std::span<const Program> programs();
const Program* find_program(std::string_view name);

} // namespace pcrun
