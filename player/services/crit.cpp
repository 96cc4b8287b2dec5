/*
 * Puts a handler on INT 24h that turns a critical error into an error code for the failing DOS
 * call, and takes it off again.
 */
#include "player/services/crit.h"

#include "pc/dos.h"
#include "pc/vectors.h"
#include "player/core/player_state.h"

namespace player {

namespace {

constexpr uint8_t kCritInt = 0x24;
constexpr uint8_t kLastErrorNumber = 12;

} // namespace

void crit_handle(pc::Machine& m, pc::IntCall& c) {
    uint8_t error = uint8_t(c.r.di);
    // Numbers above 12 count as 12, so AX stays within 19 to 31; error 2 gives 21.
    if (error > kLastErrorNumber) error = kLastErrorNumber;
    // Called for its effect on DOS, not for the version: a call of this kind takes DOS out of its
    // critical-error state.
    m.dos.version();
    c.r.ax = uint16_t(CRIT_CODE_BASE + error);
    c.r.carry = true;
}

void crit_install(pc::Machine& m) {
    CritState& crit = player_state(m).crit;
    // A second install would keep the handler itself as the old vector, and crit_remove could not
    // restore the real one.
    if (crit.installed) return;
    crit.saved = m.dos.get_vector(kCritInt);
    crit.handler = m.vectors.add_handler([&m](pc::IntCall& c) { crit_handle(m, c); });
    m.dos.set_vector(kCritInt, crit.handler);
    crit.installed = true;
}

void crit_remove(pc::Machine& m) {
    CritState& crit = player_state(m).crit;
    if (!crit.installed) return;
    // The vector goes back first, so that INT 24h never names a removed handler.
    m.dos.set_vector(kCritInt, crit.saved);
    m.vectors.remove_handler(crit.handler);
    crit.installed = false;
}

bool crit_installed(pc::Machine& m) {
    return player_state(m).crit.installed;
}

} // namespace player
