#include "pc/dos.h"

#include "pc/machine.h"

namespace pc {

namespace {
constexpr uint16_t kTailOffset = 0x80;
constexpr size_t kMaxTail = 126;
constexpr uint32_t kTicksPerDay = 0x1800B0;
} // namespace

Dos::Dos(Machine& m) : m_(m) {}

void Dos::set_command_line(const std::vector<std::string>& args) {
    std::string tail;
    for (const auto& a : args) tail += " " + a;
    if (tail.size() > kMaxTail) tail.resize(kMaxTail);
    FarPtr p{map::kPspSeg, kTailOffset};
    m_.mem.write8(p, uint8_t(tail.size()));
    m_.mem.copy_in(p + 1, tail.data(), tail.size());
    m_.mem.write8(p + uint16_t(1 + tail.size()), 0x0D);
}

std::vector<uint8_t> Dos::command_tail() const {
    FarPtr p{map::kPspSeg, kTailOffset};
    uint8_t n = m_.mem.read8(p);
    std::vector<uint8_t> tail(n);
    m_.mem.copy_out(tail.data(), p + 1, n);
    return tail;
}

void Dos::terminate(uint8_t code) {
    throw ProgramExit{code};
}

void Dos::check_break() {
    m_.safe_point();
    if (!break_pending_) return;
    break_pending_ = false;
    // DOS shows the break before it asks INT 23h what to do.
    for (uint8_t ch : {uint8_t('^'), uint8_t('C'), uint8_t('\r'), uint8_t('\n')})
        m_.video.teletype(ch);
    m_.vectors.raise(0x23);
}

FarPtr Dos::get_vector(uint8_t n) {
    check_break();
    return m_.vectors.get(n);
}

void Dos::set_vector(uint8_t n, FarPtr p) {
    check_break();
    m_.vectors.set(n, p);
}

uint16_t Dos::version() {
    check_break();
    return 0x0005; // 5.0
}

uint8_t Dos::current_disk() {
    check_break();
    return current_disk_;
}

void Dos::set_current_disk(uint8_t d) {
    current_disk_ = d;
}

FarPtr Dos::indos_flag() {
    check_break();
    return {map::kDosDataSeg, 0};
}

Dos::Result Dos::allocate(uint16_t paragraphs) {
    check_break();
    auto r = m_.dos_memory.allocate(paragraphs);
    return {r.ok, r.value};
}

Dos::Result Dos::free(uint16_t seg) {
    check_break();
    auto r = m_.dos_memory.free(seg);
    return {r.ok, r.value};
}

Dos::Time Dos::time_of_day() {
    check_break();
    FarPtr ticks_at{map::kBiosDataSeg, bda::kTimerTicks};
    uint32_t ticks = m_.mem.read32(ticks_at) % kTicksPerDay;
    // DOS turns ticks into hundredths with the tick rate 1193180 / 65536.
    uint64_t hundredths = uint64_t(ticks) * 65536 * 100 / 1193180;
    Time t;
    t.hundredths = uint8_t(hundredths % 100);
    uint64_t seconds = hundredths / 100;
    t.second = uint8_t(seconds % 60);
    t.minute = uint8_t(seconds / 60 % 60);
    t.hour = uint8_t(seconds / 3600 % 24);
    // Reading the time clears the BIOS midnight flag, as DOS does.
    m_.mem.write8(FarPtr{map::kBiosDataSeg, bda::kMidnight}, 0);
    return t;
}

} // namespace pc
