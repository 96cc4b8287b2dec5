#pragma once
#include "pc/host.h"

#include <cstdint>
#include <optional>

namespace pc {

class Machine;
class Memory;

// The BIOS keyboard: the type-ahead buffer in the BIOS data area (16 words,
// head and tail at 40:1A and 40:1C, so 15 keys fit) and INT 16h.
class Keyboard : public KeySink {
  public:
    static constexpr int kCapacity = 15;

    // The buffer in `mem`; waiting for a key idles `m`.
    Keyboard(Machine& m, Memory& mem);

    // INT 16h function 00h: waits for a key and takes it.
    uint16_t read();
    // INT 16h function 01h: the waiting key, left in the buffer. A program
    // that keeps polling in vain makes the machine idle until the next tick
    // or key, or as long as Machine::quiet_until allows: on the PC such a
    // loop would spin through the rest of the tick.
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
    Memory& mem_;
    int vain_polls_ = 0;
    std::optional<uint16_t> front() const;
    // The first key, from the host if the buffer has none.
    std::optional<uint16_t> front_or_asked();
    void pop();
};

// BIOS key words of a PC keyboard (scan code << 8 | character).
namespace keys {

// The keys that type no character, and what the BIOS makes of them alone
// and with Shift, Ctrl or Alt held. Shift leaves the grey cursor keys as
// they are; the PC tells it only by the shift flags.
enum class Named : uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
};
enum class Mod : uint8_t { None, Shift, Ctrl, Alt };

// Scan codes by Named, then by Mod.
constexpr uint8_t kNamedScan[][4] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
};

constexpr uint16_t named(Named key, Mod mod = Mod::None) {
    return uint16_t(kNamedScan[int(key)][int(mod)] << 8);
}
// The modifier the BIOS goes by when several are held: Alt, then Ctrl,
// then Shift.
constexpr Mod strongest(bool shift, bool ctrl, bool alt) {
    return alt ? Mod::Alt : ctrl ? Mod::Ctrl : shift ? Mod::Shift : Mod::None;
}
constexpr uint16_t fkey(int n) {
    return named(Named(int(Named::F1) + n - 1));
}

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kSpace = 0x3920, kTab = 0x0F09,
                   kBackspace = 0x0E08, kShiftTab = 0x0F00;
constexpr uint16_t kUp = named(Named::Up), kDown = named(Named::Down), kLeft = named(Named::Left),
                   kRight = named(Named::Right);
constexpr uint16_t kHome = named(Named::Home), kEnd = named(Named::End), kPgUp = named(Named::PgUp),
                   kPgDn = named(Named::PgDn);
constexpr uint16_t kIns = named(Named::Ins), kDel = named(Named::Del);
constexpr uint16_t kF1 = fkey(1), kF10 = fkey(10), kF11 = fkey(11), kF12 = fkey(12);

// The key word for a code page 437 character typed on its own, with the scan
// code of its key on a PC keyboard where there is one.
uint16_t for_char(uint8_t cp437);
// Alt with the key of a character of the main block (either case): the
// key's scan code and no character, as the BIOS gives it (Alt with a digit
// 7800h to 8100h, with - and = 8200h and 8300h); 0 where no key has it.
uint16_t with_alt(uint8_t ch);
} // namespace keys

} // namespace pc
