#pragma once
#include "pc/host.h"

#include <cstdint>
#include <optional>

namespace pc {

class Machine;

// The BIOS keyboard: the type-ahead buffer in the BIOS data area (16 words,
// head and tail at 40:1A and 40:1C, so 15 keys fit) and INT 16h.
class Keyboard : public KeySink {
  public:
    static constexpr int kCapacity = 15;

    explicit Keyboard(Machine& m);

    // INT 16h function 00h: waits for a key and takes it.
    uint16_t read();
    // INT 16h function 01h: the waiting key, left in the buffer. A program
    // that keeps polling in vain makes the machine idle until the next tick
    // or key: on the PC such a loop would spin through the rest of the tick.
    std::optional<uint16_t> peek();
    // How many polls in a row may find nothing before the machine idles. A
    // loop gets a few turns for the work a tick or a key made due (painting
    // the next frame, say) before it sleeps.
    static constexpr int kPollsBeforeIdle = 16;

    int count() const;
    bool empty() const { return count() == 0; }

    // What the keyboard interrupt does with a key; false when the buffer is
    // full and the key was dropped (the BIOS beeps then).
    bool push(uint16_t bios_word);
    void key(uint16_t bios_word) override { push(bios_word); }
    // Ctrl-Break: the buffer is emptied, the break bit at 40:71 set, INT 1Bh
    // raised and a zero word left in the buffer.
    void ctrl_break() override;

  private:
    Machine& m_;
    int vain_polls_ = 0;
    std::optional<uint16_t> front() const;
    void pop();
};

// BIOS key words of a PC keyboard (scan code << 8 | character).
namespace keys {
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kSpace = 0x3920, kTab = 0x0F09,
                   kBackspace = 0x0E08;
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kF1 = 0x3B00, kF10 = 0x4400, kF11 = 0x8500, kF12 = 0x8600;
constexpr uint16_t fkey(int n) {
    return n <= 10 ? uint16_t((0x3A + n) << 8) : uint16_t((0x7A + n) << 8);
}
// The key word for a code page 437 character typed on its own, with the scan
// code of its key on a PC keyboard where there is one.
uint16_t for_char(uint8_t cp437);
} // namespace keys

} // namespace pc
