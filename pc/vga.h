#pragma once
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

// A picture as the monitor shows it: native pixels, 0x00RRGGBB each.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

// The graphics side of the VGA (modes 10h, 12h, 13h, planes, DAC, palette).
class Vga {
  public:
    explicit Vga(Machine& m) : m_(m) {}
    // Whether set_mode knows this graphics mode.
    bool supports(uint8_t mode) const {
        (void)mode;
        return false;
    }
    void set_mode(uint8_t mode) { (void)mode; }
    void out8(uint16_t port, uint8_t v) { (void)port, (void)v; }
    uint8_t in8(uint16_t port) {
        (void)port;
        return 0xFF;
    }
    // The current graphics picture; false in text modes.
    bool render(Frame& out) const {
        (void)out;
        return false;
    }

  private:
    [[maybe_unused]] Machine& m_;
};

} // namespace pc
