#pragma once
#include "pc/ports.h"

#include <cstdint>

namespace pc {

class Host;
class Pit;

// The speaker behind port 61h: it sounds the timer's channel 2 while bit 0
// (the channel's gate) and bit 1 (speaker data) are both set, and tells
// the host each change of what it sounds.
class Speaker final : public PortDevice {
  public:
    static constexpr uint16_t kPort = 0x61;

    Speaker(Host& host, Ports& ports, Pit& pit);

    // What it sounds, in Hz; 0 when silent.
    uint32_t hz() const { return hz_; }
    // Silent at once, whatever port 61h says (the machine goes off).
    void silence();

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t v) override;

  private:
    Host& host_;
    const Pit& pit_;
    uint8_t port61_ = 0;
    uint32_t hz_ = 0;
    void sound(uint32_t hz);
    void update();
};

} // namespace pc
