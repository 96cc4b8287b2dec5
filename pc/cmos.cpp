/*
 * Answers reads and writes on the clock's two I/O ports. A write to 70h selects an index, which
 * the next access to 71h uses and leaves in place. Clock indexes are worked out afresh at each
 * read, while the others come from a small array that the constructor fills from the machine's
 * configuration.
 */
#include "pc/cmos.h"

#include "pc/memory.h"
#include "pc/timing.h"

#include <algorithm>
#include <ctime>

namespace pc {

namespace {
constexpr uint8_t kSeconds = 0x00, kMinutes = 0x02, kHours = 0x04, kWeekday = 0x06, kDay = 0x07,
                  kMonth = 0x08, kYear = 0x09, kStatusA = 0x0A, kStatusB = 0x0B, kStatusD = 0x0D,
                  kFloppyTypes = 0x10, kEquipment = 0x14, kBaseKbLow = 0x15, kBaseKbHigh = 0x16,
                  kCentury = 0x32;
constexpr uint8_t kFloppy144 = 4;

// The alarm indexes 01h, 03h and 05h are left out, so they read and write as plain RAM.
bool is_clock(uint8_t index) {
    return index == kSeconds || index == kMinutes || index == kHours ||
           (index >= kWeekday && index <= kYear) || index == kCentury;
}

uint8_t bcd(int n) {
    return uint8_t((n / 10 % 10) << 4 | n % 10);
}
} // namespace

Cmos::Cmos(Ports& ports, Memory& mem, uint16_t equipment, uint32_t memory_kb) : mem_(mem) {
    ports.map(0x70, 0x71, *this);
    ram_[kStatusA] = 0x26; // 32.768 kHz time base, 1024 Hz rate, no update in progress
    ram_[kStatusB] = 0x02; // 24-hour, BCD
    ram_[kStatusD] = 0x80; // the battery holds
    // Bits 6-7 hold the drive count less one and count only with bit 0 set: 41h gives two drives
    // and the type byte 44h.
    int floppies = (equipment & 1) ? ((equipment >> 6) & 3) + 1 : 0;
    ram_[kFloppyTypes] =
        uint8_t((floppies > 0 ? kFloppy144 << 4 : 0) | (floppies > 1 ? kFloppy144 : 0));
    ram_[kEquipment] = uint8_t(equipment);
    uint16_t base_kb = uint16_t(std::min<uint32_t>(memory_kb, 640));
    ram_[kBaseKbLow] = uint8_t(base_kb);
    ram_[kBaseKbHigh] = uint8_t(base_kb >> 8);
}

uint8_t Cmos::clock_register(uint8_t index) const {
    uint64_t ticks = mem_.read32(FarPtr{map::kBiosDataSeg, bda::kTimerTicks});
    // Multiplying before dividing keeps the fraction of a tick; 45296 seconds then read as 12h,
    // 34h, 56h.
    uint64_t seconds = ticks * timing::kTickDivisor / timing::kPitHz;
    std::time_t now = std::time(nullptr);
    std::tm date{};
    localtime_r(&now, &date);
    switch (index) {
    case kSeconds:
        return bcd(int(seconds % 60));
    case kMinutes:
        return bcd(int(seconds / 60 % 60));
    case kHours:
        return bcd(int(seconds / 3600 % 24));
    case kWeekday:
        return bcd(date.tm_wday + 1);
    case kDay:
        return bcd(date.tm_mday);
    case kMonth:
        return bcd(date.tm_mon + 1);
    case kYear:
        return bcd(date.tm_year % 100);
    case kCentury:
        return bcd((date.tm_year + 1900) / 100);
    default:
        return ram_[index];
    }
}

uint8_t Cmos::in8(uint16_t port) {
    return port == 0x71 ? clock_register(index_) : 0xFF;
}

void Cmos::out8(uint16_t port, uint8_t v) {
    if (port == 0x70) {
        // The mask keeps the index inside the 64 bytes of ram_.
        index_ = v & 0x3F;
        return;
    }
    bool fixed = index_ == kStatusA || index_ == kStatusD || index_ == 0x0C;
    if (!is_clock(index_) && !fixed) ram_[index_] = v;
}

} // namespace pc
