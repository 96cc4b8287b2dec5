#pragma once
#include "pc/machine.h"

#include <cstdint>

namespace player {

// The player's large buffers as DOS memory blocks, addressed by far
// pointers with offset 0.

struct MemState {
    uint16_t last_error = 0;
};

// 0 or -1. The pointer's offset becomes 0; on success its segment is the new
// block's. A size of 0 asks for a whole 64 KB block.
int mem_alloc(pc::Machine& m, uint16_t size, pc::FarPtr& block);
void mem_free(pc::Machine& m, pc::FarPtr block);
// The DOS error code of the last failed allocation (8 out of memory, 7
// damaged memory chain).
uint16_t mem_last_error(pc::Machine& m);

} // namespace player
