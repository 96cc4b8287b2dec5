#pragma once
#include "pc/machine.h"
#include "pc/vectors.h"

namespace player {

// The player's critical-error handler on INT 24h: it never prompts; the DOS
// call that met the error fails with 19 + the critical-error number (21 drive
// not ready, 30 read fault, 31 general failure, ...).

constexpr uint16_t CRIT_CODE_BASE = 19;

struct CritState {
    pc::FarPtr saved;
    pc::FarPtr handler;
    bool installed = false;
};

// Keeps the INT 24h vector and points INT 24h at the handler; nothing if the
// handler is installed already.
void crit_install(pc::Machine& m);
// Puts the kept vector back.
void crit_remove(pc::Machine& m);
bool crit_installed(pc::Machine& m);

// What the handler does with a critical error: leave DOS's critical state
// and unwind to the failing call with the carry set and AX = 19 + the error
// number (the low byte of DI).
void crit_handle(pc::Machine& m, pc::IntCall& c);

} // namespace player
