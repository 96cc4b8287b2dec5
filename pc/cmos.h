#pragma once
#include "pc/ports.h"

#include <array>
#include <cstdint>

namespace pc {

class Memory;

// The real-time clock and its battery-backed RAM (MC146818), ports 70h
// (register index; bit 7 masks the NMI) and 71h (the register). The clock
// reads the BIOS tick count, so it shows the machine's time of day; the
// date is the host's. Time and date come in BCD, 24-hour, and writes to
// them are dropped: the machine's clock is the one the BIOS keeps. The
// configuration bytes say what the equipment word says, with 1.44 MB
// floppy drives.
class Cmos final : public PortDevice {
  public:
    Cmos(Ports& ports, Memory& mem, uint16_t equipment, uint32_t memory_kb);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t v) override;

  private:
    Memory& mem_;
    uint8_t index_ = 0;
    std::array<uint8_t, 64> ram_{};
    uint8_t clock_register(uint8_t index) const;
};

} // namespace pc
