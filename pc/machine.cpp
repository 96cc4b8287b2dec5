#include "pc/machine.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace pc {

namespace {
constexpr uint64_t kPitHz = Pit::kInputHz;
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr FarPtr bda_at(uint16_t off) {
    return {map::kBiosDataSeg, off};
}

uint16_t arena_end(uint32_t kb) {
    uint32_t end = map::kFirstFreeSeg + kb * 64;
    return uint16_t(std::min<uint32_t>(end, map::kArenaEndSeg));
}

uint32_t local_time_ticks() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    uint64_t seconds = uint64_t(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return uint32_t(seconds * kPitHz / 65536);
}
} // namespace

Machine::Machine(Host& host, MachineConfig cfg)
    : host_(host), cfg_(std::move(cfg)), vectors(mem),
      dos_memory(mem, map::kFirstFreeSeg, arena_end(cfg_.memory_kb)), pic(ports), pit(ports),
      speaker(host, ports, pit), keyboard(*this), video(*this), vga(*this), crt_status(ports, vga),
      dos(*this), files(*this) {
    power_on();
}

Machine::~Machine() {
    // What the program and resident code hold goes while the devices are
    // still there.
    programs_.clear();
    resident_.clear();
}

namespace {
// A device as it comes new, in the place of the old one.
template <class T, class... Args> void renew(T& device, Args&&... args) {
    std::destroy_at(&device);
    std::construct_at(&device, std::forward<Args>(args)...);
}
} // namespace

void Machine::reset(MachineConfig cfg) {
    if (programs_.size() > 1) throw std::logic_error("a machine is reset while a program runs");
    // Resident code first: its handlers and threads may still use the
    // devices as they go.
    resident_.clear();
    programs_.resize(1);
    programs_.front().clear();
    speaker.silence();

    cfg_ = std::move(cfg);
    mem.clear();
    renew(vectors, mem);
    renew(dos_memory, mem, map::kFirstFreeSeg, arena_end(cfg_.memory_kb));
    ports.clear();
    renew(pic, ports);
    renew(pit, ports);
    renew(speaker, host_, ports, pit);
    renew(keyboard, *this);
    renew(video, *this);
    renew(vga, *this);
    renew(crt_status, ports, vga);
    renew(dos, *this);
    renew(files, *this);

    if_ = true;
    ticks_ = 0;
    power_on();
}

void Machine::power_on() {
    power_on_us_ = host_.now_us();
    install_bios();
    dos.set_command_line(cfg_.args);
}

uint16_t Machine::equipment() const {
    uint16_t w = cfg_.mono ? 0x30 : 0x20;
    int floppies = std::clamp(cfg_.floppies, 0, 4);
    if (floppies > 0) w |= uint16_t(0x01 | ((floppies - 1) << 6));
    return w;
}

void Machine::install_bios() {
    mem.write16(bda_at(bda::kEquipment), equipment());
    mem.write32(bda_at(bda::kTimerTicks),
                cfg_.start_ticks.value_or(local_time_ticks()) % kTicksPerDay);

    FarPtr iret = vectors.add_handler([](IntCall&) {});
    bios_iret_ = iret;
    for (int n = 0; n < 256; ++n) vectors.set(uint8_t(n), iret);
    // DOS's Ctrl-Break handler only notes the break; the next DOS call
    // raises INT 23h.
    vectors.set(0x1B, vectors.add_handler([this](IntCall&) { dos.request_break(); }));
    vectors.set(0x23, vectors.add_handler([this](IntCall&) { dos.terminate_by_break(); }));
    // Without a handler of the program's, a critical error fails the call.
    vectors.set(0x24, vectors.add_handler([](IntCall& c) { c.r.set_al(3); }));
}

uint64_t Machine::tick_time_us(uint64_t n) {
    return n * 65536 * 1000000 / kPitHz;
}

uint64_t Machine::next_tick_us() const {
    return power_on_us_ + tick_time_us(ticks_ + 1);
}

void Machine::tick() {
    ++ticks_;
    uint32_t t = mem.read32(bda_at(bda::kTimerTicks)) + 1;
    if (t >= kTicksPerDay) {
        t = 0;
        mem.write8(bda_at(bda::kMidnight), 1);
    }
    mem.write32(bda_at(bda::kTimerTicks), t);
    pic.begin_tick();
    try {
        vectors.raise(0x1C);
    } catch (...) {
        pic.end_tick();
        throw;
    }
    pic.end_tick();
}

void Machine::safe_point() {
    host_.poll(keyboard);
    uint64_t now = host_.now_us();
    while (if_ && !pic.tick_in_service() && next_tick_us() <= now) tick();
}

void Machine::idle() {
    host_.present(*this);
    host_.wait(next_tick_us(), !keyboard.empty());
    safe_point();
}

void Machine::idle_for_key() {
    constexpr uint64_t kUnwatchedWaitUs = 1'000'000;
    uint64_t deadline = next_tick_us();
    if (vectors.get(0x1C) == bios_iret_) deadline += kUnwatchedWaitUs;
    host_.present(*this);
    host_.wait(deadline, !keyboard.empty());
    safe_point();
}

void Machine::sti() {
    if_ = true;
    safe_point();
}

uint8_t Machine::in8(uint16_t port) {
    safe_point();
    return ports.in8(port);
}

void Machine::out8(uint16_t port, uint8_t v) {
    ports.out8(port, v);
    safe_point();
}

void Machine::out16(uint16_t port, uint16_t v) {
    out8(port, uint8_t(v));
    out8(uint16_t(port + 1), uint8_t(v >> 8));
}

uint16_t Machine::execute(const std::function<void(Machine&)>& program) {
    uint16_t code = 0;
    programs_.emplace_back();
    try {
        program(*this);
    } catch (const ProgramExit& e) {
        code = uint16_t((e.by_break ? 0x100 : 0) | (e.code & 0xFF));
    } catch (...) {
        programs_.pop_back();
        throw;
    }
    programs_.pop_back();
    return code;
}

int Machine::run(const std::function<void(Machine&)>& program) {
    int code = 0;
    try {
        code = execute(program) & 0xFF;
    } catch (const MachineHalt& h) {
        code = h.code;
    }
    files.close_all();
    dos_memory.release_owned_by(dos.current_psp());
    host_.present(*this);
    host_.program_ended(*this, code);
    return code;
}

} // namespace pc
