#pragma once
#include "pc/ports.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

class Memory;

// A picture as the monitor shows it: native pixels, 0x00RRGGBB each.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

// The graphics side of the VGA: modes 10h (640x350x16), 12h (640x480x16) and
// 13h (320x200x256), the four memory planes behind the sequencer's map mask,
// the attribute controller's palette and the DAC.
//
// Mode 13h memory is the 64 KB at A000:0 in PC memory, one byte a pixel, as
// a program addresses it. The 16-colour modes keep their four planes here;
// a program writes them through write_planar after choosing planes with the
// map mask (port 3C4h index 2).
class Vga final : public PortDevice {
  public:
    static constexpr uint32_t kPlaneSize = 0x10000;

    // On the bus `ports`, ports 3C0h to 3CFh.
    Vga(Memory& mem, Ports& ports);
    // On no bus: a program's port I/O goes to out8 and in8 directly.
    explicit Vga(Memory& mem);

    // Whether set_mode knows this graphics mode.
    bool supports(uint8_t mode) const;
    // INT 10h 00h for a graphics mode: clears video memory (unless bit 7 of
    // the mode is set) and loads the mode's default palette and DAC.
    void set_mode(uint8_t mode);
    // The graphics mode last set, 0 before any.
    uint8_t mode() const { return mode_; }

    // INT 10h 1000h: attribute controller palette register k (0 to 15).
    void set_palette_register(uint8_t k, uint8_t value);
    uint8_t palette_register(uint8_t k) const { return attr_[k & 0x0F]; }
    // INT 10h 1012h: `count` DAC registers from `first`, three 6-bit
    // components (red, green, blue) each.
    void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);
    std::array<uint8_t, 3> dac(uint8_t i) const { return dac_[i]; }

    uint8_t map_mask() const { return seq_[2] & 0x0F; }
    // Stores the bytes at `offset` of every plane the map mask enables.
    // Bytes past the end of a plane are dropped.
    void write_planar(uint32_t offset, const uint8_t* bytes, size_t n);
    std::span<const uint8_t> plane(int p) const { return planes_[p & 3]; }

    // Ports 3C0h to 3CFh.
    void out8(uint16_t port, uint8_t v) override;
    uint8_t in8(uint16_t port) override;
    // A read of the input status port (3DAh) sends the next write to 3C0h
    // to the attribute index.
    void reset_attribute_flipflop() { attr_flipflop_ = false; }

    // The current graphics picture; false in text modes.
    bool render(Frame& out) const;

  private:
    Memory& mem_;
    uint8_t mode_ = 0;
    std::array<std::vector<uint8_t>, 4> planes_;
    std::array<uint8_t, 5> seq_{};
    uint8_t seq_index_ = 0;
    std::array<uint8_t, 0x15> attr_{};
    uint8_t attr_index_ = 0;
    bool attr_flipflop_ = false;
    std::array<std::array<uint8_t, 3>, 256> dac_{};
    uint8_t dac_write_ = 0, dac_read_ = 0, dac_component_ = 0;
    bool dac_reading_ = false;
    uint8_t pel_mask_ = 0xFF;

    bool showing_graphics() const;
    void dac_to_rgb(std::array<uint32_t, 256>& lut) const;
};

} // namespace pc
