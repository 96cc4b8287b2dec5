/*
 * Ends the tick in service when 20h arrives at its port.
 */
#include "pc/pic.h"

namespace pc {

Pic::Pic(Ports& ports) {
    ports.map(kCommandPort, kCommandPort, *this);
}

void Pic::out8(uint16_t, uint8_t v) {
    if (v == kEndOfInterrupt) end_tick();
}

} // namespace pc
