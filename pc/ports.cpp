/*
 * Fills the table that routes each port to its device.
 */
#include "pc/ports.h"

#include <stdexcept>

namespace pc {

void Ports::map(uint16_t first, uint16_t last, PortDevice& device) {
    if (first > last || last >= kCount) throw std::logic_error("no such ports on the bus");
    // Checks the whole range first, so a clash leaves the table unchanged.
    for (uint32_t p = first; p <= last; ++p)
        if (devices_[p]) throw std::logic_error("two devices on one port");
    for (uint32_t p = first; p <= last; ++p) devices_[p] = &device;
}

} // namespace pc
