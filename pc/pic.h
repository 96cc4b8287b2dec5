#pragma once
#include "pc/ports.h"

namespace pc {

// The interrupt controller (8259) as far as the timer's interrupt needs it:
// while a tick is in service no other tick comes, until its handler sends
// the end of interrupt (20h to port 20h) or the tick's handlers return.
class Pic final : public PortDevice {
  public:
    static constexpr uint16_t kCommandPort = 0x20;
    static constexpr uint8_t kEndOfInterrupt = 0x20;

    explicit Pic(Ports& ports);

    bool tick_in_service() const { return tick_in_service_; }
    void begin_tick() { tick_in_service_ = true; }
    void end_tick() { tick_in_service_ = false; }

    void out8(uint16_t port, uint8_t v) override;

  private:
    bool tick_in_service_ = false;
};

} // namespace pc
