#pragma once
#include <cstdint>
#include <vector>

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

// The I/O bus: which device answers which port. A port no device took reads
// 0FFh and drops what is written to it.
class Ports {
  public:
    // From now on `device` answers ports `first` to `last`; it stays taken
    // until clear().
    void map(uint16_t first, uint16_t last, PortDevice& device);
    void clear() { ranges_.clear(); }

    uint8_t in8(uint16_t port) const;
    void out8(uint16_t port, uint8_t v) const;

  private:
    struct Range {
        uint16_t first, last;
        PortDevice* device;
    };
    std::vector<Range> ranges_;
    PortDevice* device_at(uint16_t port) const;
};

} // namespace pc
