#pragma once
#include "pc/cmos.h"
#include "pc/crt_status.h"
#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/dos_memory.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/ports.h"
#include "pc/programs.h"
#include "pc/speaker.h"
#include "pc/vectors.h"
#include "pc/vga.h"
#include "pc/video.h"

namespace pc {

// The PC's devices, all made here, in this order: each takes what it uses of
// those above it, and goes before them. A device made here must not reach
// the others through the machine while it is made (the machine's names for
// them are bound once the whole set stands). A reset makes a new set.
struct Devices {
    explicit Devices(Machine& m) : machine(m) {}

    Machine& machine;
    Memory mem;
    Vectors vectors{mem};
    DosMemory dos_memory{mem, map::kFirstFreeSeg, dos_arena_end(machine.config().memory_kb)};
    // The I/O bus; each device below takes its own ports on it as it is made.
    Ports ports;
    Pic pic{ports};
    Pit pit{ports};
    Speaker speaker{machine.host(), ports, pit};
    Keyboard keyboard{machine, mem};
    Vga vga{mem, ports};
    Video video{machine, mem, vga};
    CrtStatus crt_status{ports, vga};
    Cmos cmos{ports, mem, machine.equipment(), machine.config().memory_kb};
    Dos dos{machine};
    DosFiles files{machine};
};

} // namespace pc
