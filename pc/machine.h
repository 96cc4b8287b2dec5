#pragma once
#include "pc/far_ptr.h"
#include "pc/host.h"
#include "pc/typed_store.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class CrtStatus;
class Dos;
class DosFiles;
class DosMemory;
class Keyboard;
class Memory;
class Pic;
class Pit;
class Ports;
class ProgramTable;
class Speaker;
class Vectors;
class Vga;
class Video;

struct MachineConfig {
    bool mono = false;                  // monochrome adapter (equipment bits 4-5 = 11)
    int floppies = 1;                   // floppy drives in the equipment word, 0 to 4
    uint32_t memory_kb = 640;           // conventional memory; DOS blocks come from it
    std::vector<std::string> args;      // the program's command-line words
    std::map<char, std::string> drives; // drive letters -> host folders (C: else the current one)
    // BIOS tick count since midnight at power-on; unset = the host's local
    // time of day.
    std::optional<uint32_t> start_ticks;
};

// The PC: memory, vectors, BIOS, DOS and the devices, on one host.
//
// Time: the timer ticks at 1193182 / 65536 Hz (pc/timing.h). Ticks are
// delivered at safe points (every call into a service ends with one), each
// running INT 1Ch, and only while interrupts are enabled and no tick is in
// service (a tick handler that wants ticks to nest sends the
// end-of-interrupt to port 20h).
//
// While the program waits, the machine sleeps on the host until the first
// moment at which something the program can see may change: a key, the
// tick a handler on INT 1Ch needs (see TickWatch), the tick the program
// said it waits for (quiet_until). Ticks that passed meanwhile are
// delivered when it wakes, those that only count at once, so every clock
// and handler ends up as if each tick had come on its own.
// What a handler on INT 1Ch tells the machine about itself: the first tick
// (a count since power-on, as Machine::ticks) at which it does more than
// count, and how to count n ticks before that one at once. A handler it
// chains to is asked with Machine::tick_need and Machine::skip_ticks.
struct TickWatch {
    std::function<uint64_t()> next_need;
    std::function<void(uint64_t n)> skip;
};

class Machine {
    // First, so that the devices can read them while they are made.
    Host& host_;
    MachineConfig cfg_;
    // Where the devices (pc/devices.h) stand; each reset puts a new set there.
    struct Board;
    std::unique_ptr<Board> board_;

  public:
    Machine(Host& host, MachineConfig cfg = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine();

    // Power-on again, with `cfg`: memory, vectors, BIOS data, DOS, devices
    // and what stayed resident are as a new machine on this host would have
    // them; the clock counts from now. Not while a program runs. Should the
    // new devices fail to come up (the exception passes through), the
    // machine is without devices: it runs nothing until a reset succeeds.
    void reset(MachineConfig cfg);

    Host& host() { return host_; }
    const MachineConfig& config() const { return cfg_; }

    // The devices, as they stand on the board (pc/devices.h, which includes
    // each one's header).
    Memory& mem;
    Vectors& vectors;
    DosMemory& dos_memory;
    Ports& ports;
    Pic& pic;
    Pit& pit;
    Speaker& speaker;
    Keyboard& keyboard;
    Video& video;
    Vga& vga;
    CrtStatus& crt_status;
    Dos& dos;
    DosFiles& files;
    // What EXEC can load: the programs on the PC's disk, which the apps put
    // there. A reset leaves them.
    ProgramTable& program_table;

    // INT 11h
    uint16_t equipment() const;

    // Port I/O, each a safe point. A port read and STI come by the million
    // in a poll loop (a wait for the retrace before each cell), and look at
    // a real clock and take the host's input only every so many times:
    // often enough that a tick comes at most a millisecond late.
    uint8_t in8(uint16_t port);
    void out8(uint16_t port, uint8_t v);
    void out16(uint16_t port, uint16_t v);

    void cli() { if_ = false; }
    void sti();
    bool interrupts_enabled() const { return if_; }

    // Deliver due ticks and the host's input.
    void safe_point();
    // The program waits: show the screen, sleep on the host until the next
    // moment something can change (see above), deliver what came.
    void idle();
    // What the program's poll loop waits for, said before it polls: nothing
    // from time before tick `tick` (kNever: a key alone). It holds for the
    // next idle only; without it the program is taken to watch the clock,
    // and the machine wakes at each tick.
    void quiet_until(uint64_t tick) { quiet_until_ = tick; }
    // A key came: what the program waited for is over.
    void forget_quiet() { quiet_until_.reset(); }
    static constexpr uint64_t kNever = UINT64_MAX;

    // Handlers that say when they need a tick. Any other handler on INT 1Ch
    // needs every tick.
    void watch_tick_handler(FarPtr handler, TickWatch w);
    void unwatch_tick_handler(FarPtr handler);
    uint64_t tick_need(FarPtr handler) const;
    void skip_ticks(FarPtr handler, uint64_t n);

    uint64_t now_us() { return host_.now_us(); }
    uint64_t ticks() const { return ticks_; } // since power-on
    uint64_t next_tick_us() const { return power_on_us_ + next_tick_at_; }
    static uint64_t tick_time_us(uint64_t n); // power-on to tick n
    // When the program next needs to run, as a host deadline (kNever: only
    // for a key).
    uint64_t wake_deadline_us() const;

    // Runs a program to its end and returns its exit code (the low byte of
    // what it passed to terminate; 0 if it simply returned; the host's code
    // when the host halted the machine).
    int run(const std::function<void(Machine&)>& program);
    // Runs a program with a store of its own (see program()) until it ends,
    // for run() and for DOS EXEC: the code as DOS function 4Dh reports it,
    // AH 1 after a Ctrl-C end. A host's halt passes through.
    uint16_t execute(const std::function<void(Machine&)>& program);

    // What the running program keeps for the length of its run, one object
    // of each type; it goes when the program ends, as DOS frees a program's
    // memory. Outside a run the machine keeps one such store of its own.
    TypedStore& program() { return programs_.back(); }
    // What outlives the program that put it there (code left resident in
    // memory, with vectors pointing at it); it goes at reset.
    TypedStore& resident() { return resident_; }

  private:
    // Last, so that they go first: what they hold may still use the
    // devices above as it goes.
    TypedStore resident_;
    std::deque<TypedStore> programs_{1};

    uint64_t power_on_us_ = 0; // host time at power-on
    bool if_ = true;
    uint64_t ticks_ = 0;
    uint64_t next_tick_at_ = 0; // tick_time_us(ticks_ + 1)
    std::optional<uint64_t> quiet_until_;
    bool delivering_ = false; // a tick from safe_point's own loop is in its handler
    uint64_t late_by_us_ = 0; // how late that tick came
    std::map<uint32_t, TickWatch> tick_watches_; // by the handler's linear address
    // The clock at the safe points of poll loops: read at every
    // clock_stride_-th of them, once the clock has been seen to move
    // between two of them, that is by itself (a virtual clock moves only
    // while the machine waits, and is read every time).
    uint32_t clock_stride_ = 1;
    uint32_t clock_skip_ = 0; // points left before the next look
    bool clock_runs_ = false;
    uint64_t last_look_us_ = 0;    // host time at the last look, from any safe point
    uint64_t stride_began_us_ = 0; // and at the last look from a poll loop
    void poll_point();
    void deliver_ticks(uint64_t host_now_us);
    void set_ticks(uint64_t n);
    void tick();
    void power_on();
    void count_ticks_quietly(uint64_t up_to);
    void install_bios();
    FarPtr bios_iret_;
};

} // namespace pc
