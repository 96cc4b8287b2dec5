#include "pc/pit.h"

namespace pc {

namespace {
constexpr uint16_t kChannel2 = 0x42;
constexpr uint16_t kControl = 0x43;
} // namespace

Pit::Pit(Ports& ports) {
    ports.map(0x40, kControl, *this);
}

uint32_t Pit::channel2_hz() const {
    return kInputHz / (channel2_divisor_ ? channel2_divisor_ : timing::kTickDivisor);
}

void Pit::out8(uint16_t port, uint8_t v) {
    switch (port) {
    case kControl:
        // Bits 7-6 select the channel; a new control word for channel 2
        // starts its divisor over with the low byte.
        if ((v & 0xC0) == 0x80) channel2_phase_ = 0;
        break;
    case kChannel2:
        if (channel2_phase_ == 0) {
            channel2_divisor_ = uint16_t((channel2_divisor_ & 0xFF00) | v);
        } else {
            channel2_divisor_ = uint16_t((channel2_divisor_ & 0x00FF) | (v << 8));
        }
        channel2_phase_ ^= 1;
        // The counter takes a new divisor once both bytes are in.
        if (channel2_phase_ == 0 && channel2_reloaded_) channel2_reloaded_();
        break;
    }
}

} // namespace pc
