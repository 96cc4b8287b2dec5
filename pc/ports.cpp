#include "pc/ports.h"

#include <stdexcept>

namespace pc {

void Ports::map(uint16_t first, uint16_t last, PortDevice& device) {
    for (const Range& r : ranges_) {
        if (first <= r.last && r.first <= last) throw std::logic_error("two devices on one port");
    }
    ranges_.push_back({first, last, &device});
}

PortDevice* Ports::device_at(uint16_t port) const {
    for (const Range& r : ranges_) {
        if (port >= r.first && port <= r.last) return r.device;
    }
    return nullptr;
}

uint8_t Ports::in8(uint16_t port) const {
    PortDevice* d = device_at(port);
    return d ? d->in8(port) : 0xFF;
}

void Ports::out8(uint16_t port, uint8_t v) const {
    if (PortDevice* d = device_at(port)) d->out8(port, v);
}

} // namespace pc
