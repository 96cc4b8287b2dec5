#include "slideshow/keyboard.h"

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/timing.h"

namespace slideshow {

namespace {

constexpr int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

struct ExtendedKey {
    uint8_t scan;
    int code;
};

constexpr ExtendedKey kExtended[] = {
    {0x47, KEY_HOME}, {0x48, 5},  {0x49, 18},  {0x4B, KEY_LEFT}, {0x4D, KEY_RIGHT},
    {0x4F, KEY_END},  {0x50, 24}, {0x51, 3},   {0x52, 22},       {0x53, 7},
    {0x73, 26},       {0x74, 2},  {0x75, 23},  {0x76, 30},       {0x77, 29},
    {0x84, 31},       {0x3B, 28}, {0x85, -40}, {0x86, -41},
};

int32_t hundredths_now(pc::Machine& m) {
    pc::Dos::Time t = m.dos.time_of_day();
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

// Ticks in which DOS's time of day surely does not gain more than
// `hundredths` - 1: a tick adds 5 or 6 hundredths.
uint64_t ticks_surely_within(int64_t hundredths) {
    if (hundredths <= 1) return 0;
    return uint64_t(hundredths - 1) * pc::timing::kDosPitHz / (pc::timing::kTickDivisor * 100);
}

} // namespace

int KEYCODE(uint16_t bios_word) {
    uint8_t ch = uint8_t(bios_word), scan = uint8_t(bios_word >> 8);
    if (ch != 0 && ch != 0xE0) return ch;
    for (const auto& k : kExtended) {
        if (k.scan == scan) return k.code;
    }
    // F2 to F10, then shifted, Ctrl and Alt F1 to F10: -1 to -39.
    if (scan >= 0x3C && scan <= 0x44) return -(scan - 0x3B);
    if (scan >= 0x54 && scan <= 0x71) return -(scan - 0x54 + 10);
    return 256 + scan;
}

int WAITKEY(pc::Machine& m, int32_t NHUNDREDS) {
    int32_t last = hundredths_now(m);
    int64_t waited = 0;
    for (;;) {
        // peek idles the machine when no key waits, until the tick at which
        // the time may be up at the earliest.
        m.quiet_until(NHUNDREDS <= 0 ? pc::Machine::kNever
                                     : m.ticks() + ticks_surely_within(NHUNDREDS - waited));
        if (m.keyboard.peek()) return KEYCODE(m.keyboard.read());
        if (NHUNDREDS <= 0) continue;
        int32_t now = hundredths_now(m);
        waited += (now - last + kHundredthsPerDay) % kHundredthsPerDay;
        last = now;
        if (waited >= NHUNDREDS) return 0;
    }
}

} // namespace slideshow
