#include "pc/machine.h"

#include "pc/devices.h"
#include "pc/programs.h"
#include "pc/timing.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <utility>

namespace pc {

namespace {
using timing::kPitHz;
using timing::kTicksPerDay;
// A poll loop's looks at a real clock come about this often: the stride
// doubles while they come sooner than half of it, and is cut to fit when
// they come later, so that they stay within a millisecond of each other.
constexpr uint64_t kLookUs = 500;
constexpr uint32_t kMaxStride = 1u << 16;
constexpr FarPtr bda_at(uint16_t off) {
    return {map::kBiosDataSeg, off};
}

uint32_t local_time_ticks() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    uint64_t seconds = uint64_t(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec;
    return uint32_t(seconds * kPitHz / timing::kTickDivisor);
}
} // namespace

// The devices live in storage of their own, at one address for the
// machine's life, so that the machine's names for them stay bound while a
// reset replaces the whole set.
struct Machine::Board {
    explicit Board(Machine& m) { build(m); }
    ~Board() { clear(); }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // A set that fails to come up leaves the board empty.
    void build(Machine& m) { devices = std::construct_at(reinterpret_cast<Devices*>(storage), m); }
    void clear() {
        if (devices) std::destroy_at(std::exchange(devices, nullptr));
    }

    ProgramTable program_table;
    Devices* devices = nullptr;
    alignas(Devices) std::byte storage[sizeof(Devices)];
};

Machine::Machine(Host& host, MachineConfig cfg)
    : host_(host), cfg_(std::move(cfg)), board_(std::make_unique<Board>(*this)),
      mem(board_->devices->mem), vectors(board_->devices->vectors),
      dos_memory(board_->devices->dos_memory), ports(board_->devices->ports),
      pic(board_->devices->pic), pit(board_->devices->pit), speaker(board_->devices->speaker),
      keyboard(board_->devices->keyboard), video(board_->devices->video), vga(board_->devices->vga),
      crt_status(board_->devices->crt_status), dos(board_->devices->dos),
      files(board_->devices->files), program_table(board_->program_table) {
    power_on();
}

Machine::~Machine() {
    // What the program and resident code hold goes while the devices are
    // still there.
    programs_.clear();
    resident_.clear();
}

void Machine::reset(MachineConfig cfg) {
    if (programs_.size() > 1) throw std::logic_error("a machine is reset while a program runs");
    // Resident code first: its handlers and threads may still use the
    // devices as they go.
    resident_.clear();
    programs_.resize(1);
    programs_.front().clear();
    if (board_->devices) speaker.silence();

    cfg_ = std::move(cfg);
    board_->clear();
    if_ = true;
    quiet_until_.reset();
    tick_watches_.clear();
    delivering_ = false;
    late_by_us_ = 0;
    try {
        board_->build(*this);
        power_on();
    } catch (...) {
        board_->clear();
        throw;
    }
}

void Machine::power_on() {
    power_on_us_ = host_.now_us();
    set_ticks(0);
    clock_stride_ = 1;
    clock_skip_ = 0;
    clock_runs_ = false;
    last_look_us_ = stride_began_us_ = power_on_us_;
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
    return timing::tick_time_us(n);
}

void Machine::set_ticks(uint64_t n) {
    ticks_ = n;
    next_tick_at_ = tick_time_us(n + 1);
}

void Machine::tick() {
    set_ticks(ticks_ + 1);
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

void Machine::watch_tick_handler(FarPtr handler, TickWatch w) {
    tick_watches_[handler.linear()] = std::move(w);
}

void Machine::unwatch_tick_handler(FarPtr handler) {
    tick_watches_.erase(handler.linear());
}

uint64_t Machine::tick_need(FarPtr handler) const {
    if (handler == bios_iret_) return kNever;
    auto it = tick_watches_.find(handler.linear());
    return it == tick_watches_.end() ? ticks_ + 1 : it->second.next_need();
}

void Machine::skip_ticks(FarPtr handler, uint64_t n) {
    if (auto it = tick_watches_.find(handler.linear()); it != tick_watches_.end())
        it->second.skip(n);
}

// The ticks up to `up_to` that the handler on INT 1Ch does not need, counted
// at once: the BIOS count (with its midnight flag) and whatever the
// handlers count.
void Machine::count_ticks_quietly(uint64_t up_to) {
    uint64_t need = tick_need(vectors.get(0x1C));
    if (need != kNever) up_to = std::min(up_to, need - 1);
    if (up_to <= ticks_) return;
    uint64_t n = up_to - ticks_;
    uint32_t t = mem.read32(bda_at(bda::kTimerTicks));
    uint64_t to_midnight = t + 1 >= kTicksPerDay ? 1 : kTicksPerDay - t;
    if (n >= to_midnight) {
        mem.write8(bda_at(bda::kMidnight), 1);
        t = uint32_t((n - to_midnight) % kTicksPerDay);
    } else {
        t = uint32_t(t + n);
    }
    mem.write32(bda_at(bda::kTimerTicks), t);
    skip_ticks(vectors.get(0x1C), n);
    set_ticks(up_to);
}

void Machine::safe_point() {
    host_.poll(keyboard);
    if (!if_ || pic.tick_in_service()) return;
    deliver_ticks(host_.now_us());
}

// Input is taken at the looks only: a key or a break from a real terminal
// comes no later than a tick would.
void Machine::poll_point() {
    if (clock_skip_ > 0) {
        --clock_skip_;
        return;
    }
    host_.poll(keyboard);
    if (!if_ || pic.tick_in_service()) return;
    uint64_t now = host_.now_us();
    // The machine's waits end in a full safe point, which looks too: a
    // clock that moved since the last look moved by itself.
    if (now != last_look_us_) clock_runs_ = true;
    if (clock_runs_) {
        uint64_t took = now - stride_began_us_;
        if (took < kLookUs / 2)
            clock_stride_ = std::min(clock_stride_ * 2, kMaxStride);
        else if (took > kLookUs)
            clock_stride_ = uint32_t(std::max<uint64_t>(clock_stride_ * kLookUs / took, 1));
        clock_skip_ = clock_stride_ - 1;
    }
    stride_began_us_ = now;
    deliver_ticks(now);
}

void Machine::deliver_ticks(uint64_t host_now_us) {
    last_look_us_ = host_now_us;
    // Inside a tick delivered late, time stands where that tick came, so
    // ticks after it do not nest in its handler as they would not have.
    uint64_t now = host_now_us - power_on_us_ - late_by_us_;
    if (now < next_tick_at_) return;
    // Up to one tick before the last one due by now quietly; the loop below
    // settles the rest one by one.
    if (uint64_t due = timing::ticks_by_us(now); due > ticks_ + 1) count_ticks_quietly(due - 1);
    while (if_ && !pic.tick_in_service() && next_tick_at_ <= now) {
        if (delivering_) {
            tick();
            continue;
        }
        struct Delivery {
            Machine& m;
            ~Delivery() {
                m.delivering_ = false;
                m.late_by_us_ = 0;
            }
        } delivery{*this};
        delivering_ = true;
        late_by_us_ = now - next_tick_at_;
        tick();
    }
}

uint64_t Machine::wake_deadline_us() const {
    uint64_t tick = std::min(quiet_until_.value_or(ticks_ + 1), tick_need(vectors.get(0x1C)));
    return tick == kNever ? kNever : power_on_us_ + tick_time_us(std::max(tick, ticks_ + 1));
}

void Machine::idle() {
    host_.present(*this);
    uint64_t deadline = wake_deadline_us();
    quiet_until_.reset();
    host_.wait(deadline, !keyboard.empty());
    safe_point();
}

void Machine::sti() {
    if_ = true;
    poll_point();
}

uint8_t Machine::in8(uint16_t port) {
    poll_point();
    return ports.in8(port);
}

void Machine::out8(uint16_t port, uint8_t v) {
    ports.out8(port, v);
    safe_point();
}

// One instruction on the PC: no interrupt comes between its two bytes.
void Machine::out16(uint16_t port, uint16_t v) {
    ports.out8(port, uint8_t(v));
    ports.out8(uint16_t(port + 1), uint8_t(v >> 8));
    safe_point();
}

uint16_t Machine::execute(const std::function<void(Machine&)>& program) {
    if (!board_->devices) throw std::logic_error("a machine without devices runs a program");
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
