#include "player/services/task.h"

#include "pc/dos.h"
#include "pc/memory.h"
#include "pc/vectors.h"
#include "player/core/player_state.h"
#include "player/services/crit.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace player {

namespace {

constexpr uint8_t kTickInt = 0x1C;
constexpr uint8_t kCritInt = 0x24;
constexpr uint16_t kPicCommand = 0x20, kEndOfInterrupt = 0x20;
constexpr uint32_t kTickMs = TASK_TICK_MS;
constexpr uint32_t kDosWaitMs = 50;

// A short jump over "SO": what a program looks for at the kernel's entry.
constexpr std::array<uint8_t, 4> kEntryCode = {0xEB, 0x02, 0x53, 0x4F};
constexpr uint16_t kSignature = 0x4F53;

enum SlotState : uint16_t { kFree = 0, kWaiting = 1, kFinished = 2 };

// Thrown inside a task's thread: the task ended through function 2, or the
// kernel is going and takes the task with it.
struct TaskEnded {};
struct TaskKilled {};

uint32_t arg32(const std::vector<uint16_t>& a, size_t i) {
    return (i + 1 < a.size()) ? uint32_t(a[i]) << 16 | a[i + 1] : 0;
}
pc::FarPtr arg_far(const std::vector<uint16_t>& a, size_t i) {
    return (i + 1 < a.size()) ? pc::FarPtr{a[i], a[i + 1]} : pc::FarPtr{};
}
uint16_t arg16(const std::vector<uint16_t>& a, size_t i) {
    return i < a.size() ? a[i] : 0;
}

} // namespace

// One resident kernel. Its tasks are stackful: each runs on a thread of its
// own, and control passes between the scheduler and exactly one task at a
// time, so that a task runs until it sleeps or ends, as on the PC.
class TaskKernel : public std::enable_shared_from_this<TaskKernel> {
  public:
    explicit TaskKernel(pc::Machine& m) : m_(m) {}
    ~TaskKernel() { end_tasks(); }
    TaskKernel(const TaskKernel&) = delete;
    TaskKernel& operator=(const TaskKernel&) = delete;

    // The entry on INT 6Fh's side and the information area.
    void install();
    // Takes the kernel out of PC memory; INT 6Fh and INT 1Ch must no longer
    // name it.
    void remove();
    pc::FarPtr entry() const { return entry_; }

    // The program that installed this kernel has left while other clients
    // remained: the kernel stays resident until the last one leaves, then
    // puts `vector` back on INT 6Fh and takes itself out.
    void stay_resident(pc::FarPtr vector);

  private:
    struct Slot {
        uint16_t state = kFree;
        uint32_t wake = 0;
        pc::FarPtr stack;
        pc::FarPtr entry;
        uint16_t ds = 0;
        std::thread thread;
        bool killed = false;
        bool done = false;
        std::exception_ptr failure;
    };

    pc::Machine& m_;
    pc::FarPtr entry_, tick_handler_, crit_handler_;
    pc::FarPtr info_stub_;
    uint16_t info_seg_ = 0;
    uint8_t clients_ = 0;
    bool sleeping_ = false;
    uint32_t countdown_ = 0;
    bool scheduler_active_ = false;
    int current_ = -1;
    pc::FarPtr saved_tick_, indos_, saved_crit_;
    int crit_swaps_ = 0;
    std::array<Slot, TASK_SLOTS> slots_;
    bool resident_alone_ = false;
    pc::FarPtr vector_to_restore_;

    // Whose turn it is: a slot, or -1 for the scheduler.
    std::mutex mu_;
    std::condition_variable cv_;
    int turn_ = -1;

    void service(pc::IntCall& c);
    void tick(pc::IntCall& c);
    uint64_t next_needed_tick() const;
    void count_ticks(uint64_t n);
    void sleep(uint32_t ms);
    [[noreturn]] void exit(uint16_t code);
    uint16_t create(pc::FarPtr entry, pc::FarPtr out_number, pc::FarPtr stack_top, uint16_t ds);
    void prepare_dos_call(uint16_t flags);
    void register_client();
    uint16_t deregister_client();

    void run_pass();
    void resume(int k);
    void task_main(int k);
    void hand_back(int k);
    void end_tasks();
    void retire_if_done();

    template <typename F> void without_interrupts(F f) {
        struct Guard {
            pc::Machine& m;
            bool was;
            ~Guard() {
                if (was) m.sti();
            }
        } guard{m_, m_.interrupts_enabled()};
        m_.cli();
        f();
    }
};

namespace {

// Kernels that stay resident after the program that installed them left:
// the machine keeps them, as memory kept a resident program's code.
struct ResidentKernels {
    std::vector<std::shared_ptr<TaskKernel>> kernels;
};

std::vector<std::shared_ptr<TaskKernel>>& resident_kernels(pc::Machine& m) {
    return m.resident().find_or_emplace<ResidentKernels>().kernels;
}

// The handlers reach the kernel through a weak pointer: a kernel that is gone
// answers nothing.
template <typename F> pc::Handler kernel_handler(std::weak_ptr<TaskKernel> w, F f) {
    return [w, f](pc::IntCall& c) {
        if (auto k = w.lock()) {
            TaskKernel* raw = k.get();
            k.reset();
            f(raw, c);
        }
    };
}

} // namespace

void TaskKernel::install() {
    // The information area lies in the kernel's own code, a paragraph of
    // its own, as a resident kernel's does: it takes no DOS memory, so a
    // program that finds none free still has its clock.
    info_stub_ = m_.vectors.add_handler([](pc::IntCall&) {});
    static_assert(pc::Vectors::kStubSize == 16);
    info_seg_ = uint16_t(info_stub_.seg + info_stub_.off / 16);
    std::weak_ptr<TaskKernel> self = weak_from_this();
    entry_ = m_.vectors.add_handler(kernel_handler(self,
                                                   [](TaskKernel* k, pc::IntCall& c) {
                                                       k->service(c);
                                                       k->retire_if_done();
                                                   }),
                                    kEntryCode);
    tick_handler_ = m_.vectors.add_handler(
        kernel_handler(self, [](TaskKernel* k, pc::IntCall& c) { k->tick(c); }));
    pc::Machine* m = &m_;
    crit_handler_ = m_.vectors.add_handler([m](pc::IntCall& c) { crit_handle(*m, c); });
    m_.watch_tick_handler(tick_handler_, {[self] {
                                              auto k = self.lock();
                                              return k ? k->next_needed_tick()
                                                       : pc::Machine::kNever;
                                          },
                                          [self](uint64_t n) {
                                              if (auto k = self.lock()) k->count_ticks(n);
                                          }});
}

void TaskKernel::remove() {
    end_tasks();
    m_.vectors.remove_handler(entry_);
    m_.unwatch_tick_handler(tick_handler_);
    m_.vectors.remove_handler(tick_handler_);
    m_.vectors.remove_handler(crit_handler_);
    m_.vectors.remove_handler(info_stub_);
    info_seg_ = 0;
}

void TaskKernel::stay_resident(pc::FarPtr vector) {
    resident_alone_ = true;
    vector_to_restore_ = vector;
    resident_kernels(m_).push_back(shared_from_this());
    retire_if_done();
}

void TaskKernel::retire_if_done() {
    if (!resident_alone_ || clients_ != 0) return;
    resident_alone_ = false;
    if (m_.vectors.get(TASK_INT) == entry_) m_.vectors.set(TASK_INT, vector_to_restore_);
    remove();
    auto& kernels = resident_kernels(m_);
    // Last: this may destroy the kernel.
    std::erase_if(kernels, [this](const auto& k) { return k.get() == this; });
}

void TaskKernel::service(pc::IntCall& c) {
    if (c.stack.empty()) {
        c.r.ax = 0;
        return;
    }
    uint16_t fn = c.stack.back();
    std::vector<uint16_t> a(c.stack.begin(), c.stack.end() - 1);
    switch (fn) {
    case TASK_FN_SLEEP:
        sleep(arg32(a, 0));
        break;
    case TASK_FN_CREATE:
        c.r.ax = create(arg_far(a, 0), arg_far(a, 2), arg_far(a, 4), c.r.ds);
        break;
    case TASK_FN_EXIT:
        exit(arg16(a, 1));
    case TASK_FN_INFO:
        if (pc::FarPtr out = arg_far(a, 0); !out.is_null()) m_.mem.write16(out, info_seg_);
        if (pc::FarPtr out = arg_far(a, 2); !out.is_null()) m_.mem.write16(out, 0);
        break;
    case TASK_FN_REGISTER:
        register_client();
        c.r.ax = 0;
        break;
    case TASK_FN_DEREGISTER:
        c.r.ax = deregister_client();
        break;
    case TASK_FN_DOS_CALL:
        prepare_dos_call(arg16(a, 0));
        break;
    case TASK_FN_ONLY_CLIENT:
        if (pc::FarPtr out = arg_far(a, 0); !out.is_null()) m_.mem.write8(out, clients_ == 1);
        c.r.ax = 0;
        break;
    default:
        c.r.ax = 0;
    }
}

void TaskKernel::register_client() {
    without_interrupts([&] {
        if (clients_ == 0) {
            end_tasks();
            m_.mem.fill({info_seg_, 0}, 0, 8);
            sleeping_ = false;
            scheduler_active_ = false;
            crit_swaps_ = 0;
            saved_tick_ = m_.vectors.get(kTickInt);
            m_.vectors.set(kTickInt, tick_handler_);
            indos_ = m_.dos.indos_flag();
        }
        ++clients_;
    });
}

uint16_t TaskKernel::deregister_client() {
    if (clients_ == 0) return TASK_ERR_NO_CLIENT;
    without_interrupts([&] {
        if (--clients_ == 0) m_.vectors.set(kTickInt, saved_tick_);
    });
    return 0;
}

void TaskKernel::tick(pc::IntCall& c) {
    pc::FarPtr clock{info_seg_, TASK_CLOCK_OFFSET};
    m_.mem.write32(clock, m_.mem.read32(clock) + kTickMs);
    if (sleeping_) {
        if (countdown_ < kTickMs) sleeping_ = false;
        countdown_ -= kTickMs;
    }
    if (!scheduler_active_) {
        scheduler_active_ = true;
        struct PassEnd {
            TaskKernel& k;
            ~PassEnd() {
                if (k.crit_swaps_ > 0) {
                    --k.crit_swaps_;
                    k.m_.vectors.set(kCritInt, k.saved_crit_);
                }
                k.scheduler_active_ = false;
            }
        } pass_end{*this};
        m_.out8(kPicCommand, kEndOfInterrupt);
        run_pass();
    }
    m_.vectors.call(saved_tick_, c);
}

// Between passes a tick only counts: the clock, the sleep's countdown and,
// outside a pass, the slots' countdowns. It does more at the first tick at
// which one of those countdowns borrows, or a pass has a swapped INT 24h to
// put back.
uint64_t TaskKernel::next_needed_tick() const {
    uint64_t need = m_.tick_need(saved_tick_);
    auto borrow_at = [&](uint32_t ms) { return m_.ticks() + ms / kTickMs + 1; };
    if (sleeping_) need = std::min(need, borrow_at(countdown_));
    if (scheduler_active_) return need;
    if (crit_swaps_ > 0) return m_.ticks() + 1;
    for (const Slot& s : slots_)
        if (s.state == kWaiting) need = std::min(need, borrow_at(s.wake));
    return need;
}

void TaskKernel::count_ticks(uint64_t n) {
    pc::FarPtr clock{info_seg_, TASK_CLOCK_OFFSET};
    m_.mem.write32(clock, uint32_t(m_.mem.read32(clock) + n * kTickMs));
    if (sleeping_) countdown_ -= uint32_t(n * kTickMs);
    if (!scheduler_active_) {
        for (Slot& s : slots_)
            if (s.state == kWaiting) s.wake -= uint32_t(n * kTickMs);
    }
    m_.skip_ticks(saved_tick_, n);
}

void TaskKernel::run_pass() {
    for (int k = 0; k < TASK_SLOTS; ++k) {
        Slot& s = slots_[size_t(k)];
        if (s.state != kWaiting) continue;
        bool due = s.wake < kTickMs;
        s.wake -= kTickMs;
        if (due) resume(k);
    }
}

void TaskKernel::resume(int k) {
    Slot& s = slots_[size_t(k)];
    current_ = k;
    if (!s.thread.joinable()) s.thread = std::thread([this, k] { task_main(k); });
    {
        std::unique_lock lock(mu_);
        turn_ = k;
        cv_.notify_all();
        cv_.wait(lock, [&] { return turn_ == -1; });
    }
    current_ = -1;
    if (s.done) {
        s.thread.join();
        s.done = false;
    }
    if (s.failure) {
        std::exception_ptr e = s.failure;
        s.failure = nullptr;
        std::rethrow_exception(e);
    }
}

void TaskKernel::task_main(int k) {
    Slot& s = slots_[size_t(k)];
    {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return turn_ == k; });
    }
    if (!s.killed) {
        try {
            pc::IntCall c;
            c.r.ds = s.ds;
            m_.vectors.call(s.entry, c);
            s.state = kFinished;
        } catch (const TaskEnded&) {
            s.state = kFree;
        } catch (const TaskKilled&) {
        } catch (...) {
            s.failure = std::current_exception();
            s.state = kFree;
        }
    }
    s.done = true;
    std::lock_guard lock(mu_);
    turn_ = -1;
    cv_.notify_all();
}

// Inside task k: back to the scheduler until the task's next turn.
void TaskKernel::hand_back(int k) {
    Slot& s = slots_[size_t(k)];
    {
        std::unique_lock lock(mu_);
        turn_ = -1;
        cv_.notify_all();
        cv_.wait(lock, [&] { return turn_ == k; });
    }
    if (s.killed) throw TaskKilled{};
}

void TaskKernel::end_tasks() {
    for (int k = 0; k < TASK_SLOTS; ++k) {
        Slot& s = slots_[size_t(k)];
        if (s.thread.joinable() && k != current_) {
            s.killed = true;
            if (!s.done) {
                std::unique_lock lock(mu_);
                turn_ = k;
                cv_.notify_all();
                cv_.wait(lock, [&] { return turn_ == -1; });
            }
            s.thread.join();
        }
        if (k != current_) s = Slot{};
    }
}

void TaskKernel::sleep(uint32_t ms) {
    if (current_ >= 0) {
        slots_[size_t(current_)].wake = ms;
        hand_back(current_);
        return;
    }
    // Without a client the tick handler is not on INT 1Ch: nothing would
    // end the wait.
    if (clients_ == 0) return;
    if (!m_.interrupts_enabled()) m_.sti();
    countdown_ = ms;
    sleeping_ = true;
    while (sleeping_) {
        // The tick handler names the tick that ends the sleep.
        m_.quiet_until(pc::Machine::kNever);
        m_.idle();
    }
}

void TaskKernel::exit(uint16_t code) {
    if (current_ >= 0) throw TaskEnded{};
    m_.dos.terminate(uint8_t(code));
}

uint16_t TaskKernel::create(pc::FarPtr entry, pc::FarPtr out_number, pc::FarPtr stack_top,
                            uint16_t ds) {
    auto free_slot =
        std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == kFree; });
    if (free_slot == slots_.end()) return TASK_ERR_NO_SLOT;
    uint16_t number = uint16_t(free_slot - slots_.begin());
    if (!out_number.is_null()) m_.mem.write16(out_number, number);
    Slot& s = *free_slot;
    s = Slot{};
    s.entry = entry;
    s.stack = stack_top;
    s.ds = ds;
    s.wake = 0;
    s.state = kWaiting;
    return 0;
}

void TaskKernel::prepare_dos_call(uint16_t flags) {
    if (current_ < 0) return;
    auto busy = [&] { return m_.mem.read8(indos_) || m_.mem.read8(indos_.linear() - 1); };
    while (busy()) sleep(kDosWaitMs);
    if ((flags & 1) && crit_swaps_ == 0) {
        saved_crit_ = m_.vectors.get(kCritInt);
        m_.vectors.set(kCritInt, crit_handler_);
        ++crit_swaps_;
    }
}

TaskClient::TaskClient() = default;
TaskClient::~TaskClient() = default;

bool task_kernel_resident(pc::Machine& m) {
    return m.mem.read16(m.dos.get_vector(TASK_INT) + 2) == kSignature;
}

uint16_t task_call(pc::Machine& m, uint16_t function, std::initializer_list<uint16_t> args) {
    pc::IntCall c;
    c.stack.assign(args.begin(), args.end());
    c.stack.push_back(function);
    m.vectors.raise(TASK_INT, c);
    return c.r.ax;
}

uint16_t task_register(pc::Machine& m, TaskClient& c) {
    if (c.count > 0) {
        ++c.count;
        return 0;
    }
    if (!task_kernel_resident(m)) {
        auto kernel = std::make_shared<TaskKernel>(m);
        kernel->install();
        c.saved_vector = m.dos.get_vector(TASK_INT);
        c.kernel = std::move(kernel);
        c.installed = true;
        m.dos.set_vector(TASK_INT, c.kernel->entry());
    }
    uint16_t r = task_call(m, TASK_FN_REGISTER);
    if (r == 0) ++c.count;
    return r;
}

uint16_t task_unregister(pc::Machine& m, TaskClient& c) {
    if (c.count == 0) return 0;
    if (!c.installed) {
        if (--c.count > 0) return TASK_ERR_STILL_REGISTERED;
        return task_call(m, TASK_FN_DEREGISTER);
    }
    if (c.count >= 2) {
        --c.count;
        return TASK_ERR_STILL_REGISTERED;
    }
    task_call(m, TASK_FN_ONLY_CLIENT, {c.scratch.seg, c.scratch.off});
    c.status = m.mem.read8(c.scratch);
    c.count = 0;
    c.installed = false;
    std::shared_ptr<TaskKernel> kernel = std::move(c.kernel);
    task_call(m, TASK_FN_DEREGISTER);
    if (c.status) {
        m.dos.set_vector(TASK_INT, c.saved_vector);
        kernel->remove();
    } else {
        // Other programs still use the kernel; it must not stay on INT 6Fh
        // inside a program that has ended, so it stays resident on its own.
        kernel->stay_resident(c.saved_vector);
    }
    return 0;
}

void task_sleep(pc::Machine& m, TaskClient& c, uint32_t ms) {
    if (c.count == 0) return;
    task_call(m, TASK_FN_SLEEP, {uint16_t(ms >> 16), uint16_t(ms)});
}

void task_exit(pc::Machine& m, TaskClient& c, uint16_t code) {
    if (c.count > 0) task_call(m, TASK_FN_EXIT, {0, code});
    m.dos.terminate(uint8_t(code));
}

pc::FarPtr task_info_area(pc::Machine& m, TaskClient& c) {
    if (c.count == 0) return {};
    pc::FarPtr out = c.scratch;
    task_call(m, TASK_FN_INFO, {out.seg, out.off, out.seg, uint16_t(out.off + 2)});
    return {m.mem.read16(out), 0};
}

TaskClient& task_player(pc::Machine& m) {
    return player_state(m).task;
}

uint16_t task_register(pc::Machine& m) {
    return task_register(m, task_player(m));
}

uint16_t task_unregister(pc::Machine& m) {
    return task_unregister(m, task_player(m));
}

void task_sleep(pc::Machine& m, uint32_t ms) {
    task_sleep(m, task_player(m), ms);
}

void task_exit(pc::Machine& m, uint16_t code) {
    task_exit(m, task_player(m), code);
}

} // namespace player
