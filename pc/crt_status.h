#pragma once
#include "pc/ports.h"

#include <cstdint>

namespace pc {

class Vga;

// The input status port of the CRT controller: 3DAh on colour, 3BAh on
// monochrome. Bit 0 (display enable off, a retrace) and bit 3 (vertical
// retrace) change from one read to the next, so that a wait for either
// ends. A read also sends the attribute controller's port 3C0h back to its
// index.
class CrtStatus final : public PortDevice {
  public:
    CrtStatus(Ports& ports, Vga& vga);

    uint8_t in8(uint16_t port) override;

  private:
    Vga& vga_;
    uint8_t reads_ = 0;
};

} // namespace pc
