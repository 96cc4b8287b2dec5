#pragma once
#include <cstdint>

namespace pc {

// What a DOS service gives back, as it leaves it in AX with the carry flag:
// success and a value (a handle, a byte count, a segment), or failure and
// the DOS error code.
struct DosResult {
    bool ok;
    uint16_t value;
};

} // namespace pc
