#pragma once
#include <array>
#include <cstdint>

namespace pc {

// A device on the I/O bus: what it answers on the ports it took.
class PortDevice {
  public:
    // Write-only ports read as a floating bus.
    virtual uint8_t in8(uint16_t) { return 0xFF; }
    virtual void out8(uint16_t, uint8_t) {}

  protected:
    ~PortDevice() = default;
};

// The I/O bus: which device answers which port, one entry a port for the
// 1024 ports (0 to 3FFh) the PC's devices decode. A port no device took
// reads 0FFh and drops what is written to it.
class Ports {
  public:
    static constexpr uint16_t kCount = 0x400;

    // From now on `device` answers ports `first` to `last`; it stays taken
    // until clear().
    void map(uint16_t first, uint16_t last, PortDevice& device);
    void clear() { devices_.fill(nullptr); }

    uint8_t in8(uint16_t port) const {
        PortDevice* d = device_at(port);
        return d ? d->in8(port) : 0xFF;
    }
    void out8(uint16_t port, uint8_t v) const {
        if (PortDevice* d = device_at(port)) d->out8(port, v);
    }

  private:
    std::array<PortDevice*, kCount> devices_{};
    PortDevice* device_at(uint16_t port) const { return port < kCount ? devices_[port] : nullptr; }
};

} // namespace pc
