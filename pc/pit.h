#pragma once
#include "pc/ports.h"
#include "pc/timing.h"

#include <cstdint>
#include <functional>

namespace pc {

// The programmable interval timer (8253/8254), ports 40h to 43h. Channel 0
// is the tick source: it keeps the divisor the BIOS gives it at power-on
// (65536), so the machine counts its ticks from the clock. Channel 2 drives
// the speaker: a program sends the control word for it to port 43h, then
// the divisor to port 42h, low byte first.
class Pit final : public PortDevice {
  public:
    static constexpr uint32_t kInputHz = uint32_t(timing::kPitHz);

    explicit Pit(Ports& ports);

    // The frequency channel 2 puts out; a divisor of 0 counts 65536.
    uint32_t channel2_hz() const;
    // `f` runs whenever channel 2 takes a new divisor.
    void on_channel2_reload(std::function<void()> f) { channel2_reloaded_ = std::move(f); }

    void out8(uint16_t port, uint8_t v) override;

  private:
    uint16_t channel2_divisor_ = 0;
    uint8_t channel2_phase_ = 0; // 0: the low byte comes next
    std::function<void()> channel2_reloaded_;
};

} // namespace pc
