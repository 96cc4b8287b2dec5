#pragma once
#include <cstdint>

// The PC's timing facts, in one place.
namespace pc::timing {

// The timer's input clock (14.31818 MHz / 12) and counter 0's divisor: the
// BIOS tick comes 1193182 / 65536 times a second, about 18.2 Hz.
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kTickDivisor = 65536;

// The rate DOS and the programs of its time reckon with when they turn
// ticks into time or a frequency into a divisor.
constexpr uint64_t kDosPitHz = 1193180;

// The BIOS tick count goes back to 0 at midnight, after this many ticks.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Power-on to tick n, in microseconds. Exact for every n whose time fits:
// n = q * kPitHz + r gives q whole units of kTickDivisor seconds and a
// remainder whose product stays below 2^57, so no 128-bit division is
// needed.
constexpr uint64_t tick_time_us(uint64_t n) {
    constexpr uint64_t per_hz = kTickDivisor * 1000000;
    return n / kPitHz * per_hz + n % kPitHz * per_hz / kPitHz;
}

// The ticks by `us` since power-on, or one fewer; exact in the same way.
constexpr uint64_t ticks_by_us(uint64_t us) {
    constexpr uint64_t per_hz = kTickDivisor * 1000000;
    return us / per_hz * kPitHz + us % per_hz * kPitHz / per_hz;
}

// Hundredths of a second since midnight as DOS reports them for a tick count.
constexpr uint64_t dos_hundredths(uint64_t ticks) {
    return ticks * kTickDivisor * 100 / kDosPitHz;
}

// The first tick count at which DOS reports `hundredths` or later.
constexpr uint64_t dos_ticks_for(uint64_t hundredths) {
    return (hundredths * kDosPitHz + kTickDivisor * 100 - 1) / (kTickDivisor * 100);
}

} // namespace pc::timing
