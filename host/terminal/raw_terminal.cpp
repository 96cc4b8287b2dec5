#include "host/terminal/raw_terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

enum class Use { Ending, Interrupt, Stop, Notice, Relay };
struct Caught {
    int sig;
    Use use;
};
constexpr Caught kCaught[] = {
    {SIGTERM, Use::Ending}, {SIGHUP, Use::Ending},    {SIGQUIT, Use::Ending},
    {SIGABRT, Use::Ending}, {SIGTRAP, Use::Ending},   {SIGSEGV, Use::Ending},
    {SIGBUS, Use::Ending},  {SIGFPE, Use::Ending},    {SIGILL, Use::Ending},
    {SIGSYS, Use::Ending},  {SIGINT, Use::Interrupt}, {SIGTSTP, Use::Stop},
    {SIGTTIN, Use::Stop},   {SIGTTOU, Use::Stop},     {SIGWINCH, Use::Notice},
    {SIGCONT, Use::Notice}, {SIGCHLD, Use::Relay},
};
constexpr size_t kCaughtCount = std::size(kCaught);

constexpr size_t slot_of(int sig) {
    for (size_t i = 0; i < kCaughtCount; ++i)
        if (kCaught[i].sig == sig) return i;
    return kCaughtCount;
}

// What the shell sends the job it started, passed on by the relay.
constexpr int kRelayed[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,
                            SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

struct Farewell {
    char bytes[RawTerminal::kMaxFarewell];
    size_t length;
};

// Signal handlers and the exit hook reach the terminal through here; only
// one terminal is taken at a time.
struct Taken {
    int fd = -1;
    termios found{}, raw{}, raw_signals{};
    // Two farewells, so that a handler always sees a whole one while the
    // other is being written.
    Farewell farewell[2]{};
    std::atomic<int> current{0};
    std::atomic<bool> raw_in_force{false};
    std::atomic<bool> signals_in_force{false};
    // While raw mode is in force and this process is not its group's
    // leader, it stands in a group of its own, the terminal's foreground:
    // the group of the job that started it (with the relay in it) waits.
    std::atomic<pid_t> job_group{-1};
    std::atomic<pid_t> relay{-1};
    volatile sig_atomic_t repaint = 0;
    volatile sig_atomic_t resumed = 0;
    std::atomic<int> breaks{0};
    std::atomic<int64_t> last_break_ms{-1};
    int wake[2] = {-1, -1};
    struct sigaction previous[kCaughtCount] {};
    bool installed[kCaughtCount]{};
};
Taken g_taken;
bool g_exit_hook = false;
// A crash by stack overflow needs a stack of its own to give the terminal
// back on.
alignas(16) char g_signal_stack[1 << 16];

bool write_fd(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

// Everything below down to the handlers is async-signal-safe.
void wake() {
    if (g_taken.wake[1] < 0) return;
    char b = 1;
    ssize_t ignored = ::write(g_taken.wake[1], &b, 1);
    (void)ignored;
}

struct AllBlocked {
    sigset_t before;
    AllBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &before);
    }
    ~AllBlocked() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
};

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The relay stays in the job's group for the program that has left it, so
// that what the shell sends the job (stops, continues, kill %1) reaches the
// program. It touches the terminal only when the program died without
// giving it back (SIGKILL): then it hands the terminal to the job's group
// in the modes it was found in. All signals are blocked here since the fork.
[[noreturn]] void relay_main(pid_t program, int fd) {
    ::prctl(PR_SET_PDEATHSIG, SIGRTMIN);
    if (fd > 0) ::close_range(0, unsigned(fd) - 1, 0);
    ::close_range(unsigned(fd) + 1, ~0U, 0);
    sigset_t relayed;
    sigemptyset(&relayed);
    for (int sig : kRelayed) sigaddset(&relayed, sig);
    sigaddset(&relayed, SIGRTMIN);
    const timespec now_and_then{1, 0};
    while (::getppid() == program) {
        int sig = ::sigtimedwait(&relayed, nullptr, &now_and_then);
        if (sig > 0 && sig != SIGRTMIN && ::getppid() == program) ::kill(program, sig);
    }
    if (::tcgetpgrp(fd) == program) {
        ::tcsetattr(fd, TCSANOW, &g_taken.found);
        ::tcsetpgrp(fd, ::getpgrp());
    }
    ::_exit(0);
}

// The terminal's Ctrl-C for this process alone: true when its SIGINT goes
// to no one else, because the process leads the terminal's foreground group
// or now has a group of its own in the foreground.
bool enter_own_group() {
    pid_t group = ::getpgrp(), me = ::getpid();
    if (::tcgetpgrp(g_taken.fd) != group) return false;
    if (group == me) return true;
    AllBlocked blocked;
    // _Fork: no fork handlers, so that this is safe in a signal handler.
    pid_t relay = ::_Fork();
    if (relay == 0) relay_main(me, g_taken.fd);
    if (relay < 0) return false;
    if (::setpgid(0, 0) == 0 && ::tcsetpgrp(g_taken.fd, me) == 0) {
        g_taken.job_group.store(group);
        g_taken.relay.store(relay);
        return true;
    }
    ::setpgid(0, group);
    ::kill(relay, SIGKILL);
    reap(relay);
    return false;
}

// Back in the job's group, the terminal's foreground with it unless the
// shell has taken the terminal meanwhile.
void leave_own_group() {
    pid_t group = g_taken.job_group.exchange(-1);
    if (group < 0) return;
    AllBlocked blocked;
    if (::tcgetpgrp(g_taken.fd) == ::getpgrp()) ::tcsetpgrp(g_taken.fd, group);
    ::setpgid(0, group);
    pid_t relay = g_taken.relay.exchange(-1);
    if (relay > 0) {
        ::kill(relay, SIGKILL);
        reap(relay);
    }
}

void give_back_now() {
    if (!g_taken.raw_in_force.exchange(false)) return;
    const Farewell& f = g_taken.farewell[g_taken.current.load()];
    write_fd(g_taken.fd, f.bytes, f.length);
    ::tcsetattr(g_taken.fd, TCSADRAIN, &g_taken.found);
    leave_own_group();
    g_taken.signals_in_force.store(false);
}

// Raw mode, with Ctrl-C as a signal where it is this process's alone.
bool take_raw_now() {
    bool signals = g_taken.installed[slot_of(SIGINT)] && enter_own_group();
    g_taken.raw_in_force.store(true);
    g_taken.signals_in_force.store(signals);
    // TCSANOW, not TCSAFLUSH: what was typed ahead stays to be read.
    if (::tcsetattr(g_taken.fd, TCSANOW, signals ? &g_taken.raw_signals : &g_taken.raw) == 0)
        return true;
    int e = errno;
    g_taken.raw_in_force.store(false);
    leave_own_group();
    errno = e;
    return false;
}

int64_t monotonic_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void unblock(int sig) {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    ::sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

void set_default(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
}

// The terminal back, then the signal's former course: once this handler
// returns, whatever was there before us meets it (a fault meets it again
// at the instruction that faulted).
void end_as(int sig) {
    give_back_now();
    size_t slot = slot_of(sig);
    if (slot < kCaughtCount) ::sigaction(sig, &g_taken.previous[slot], nullptr);
    ::raise(sig);
}

// A second break so soon ends the program at once, as Ctrl-C ends one that
// does not catch it; the job's group gets it as from the terminal, so that
// a shell running a script stops the script too.
void record_break() {
    int64_t now = monotonic_ms();
    int64_t last = g_taken.last_break_ms.exchange(now);
    if (last < 0 || now - last >= RawTerminal::kSecondBreakMs) return;
    bool own_group = g_taken.job_group.load() >= 0;
    give_back_now();
    set_default(SIGINT);
    if (own_group) {
        ::kill(0, SIGINT);
    } else {
        ::raise(SIGINT);
    }
    unblock(SIGINT);
    ::_exit(128 + SIGINT);
}

bool in_foreground() {
    return ::tcgetpgrp(g_taken.fd) == ::getpgrp();
}

void install(size_t slot);

void stop_here(int sig) {
    bool was_raw = g_taken.raw_in_force.load();
    give_back_now();
    set_default(sig);
    ::raise(sig);
    unblock(sig); // stops here until SIGCONT
    size_t slot = slot_of(sig);
    if (slot < kCaughtCount) install(slot);
    // Sent on into the background, the terminal stays the shell's until
    // the next draw, which stops the job again.
    if (was_raw && in_foreground()) take_raw_now();
    g_taken.repaint = 1;
    g_taken.resumed = 1;
    wake();
}

// The relay has stopped or died of what it cannot pass on (SIGSTOP,
// SIGKILL to the job): so does the program.
void relay_changed(siginfo_t* info) {
    pid_t relay = g_taken.relay.load();
    if (!info || relay <= 0 || info->si_pid != relay) return;
    int status = 0;
    if (::waitpid(relay, &status, WNOHANG | WUNTRACED) != relay) return;
    if (WIFSTOPPED(status)) {
        ::kill(relay, SIGKILL);
        stop_here(SIGSTOP);
        return;
    }
    g_taken.relay.store(-1);
    give_back_now();
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    set_default(sig);
    ::raise(sig);
    unblock(sig);
}

void pass_on(size_t slot, int sig, siginfo_t* info, void* context) {
    const struct sigaction& before = g_taken.previous[slot];
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
}

extern "C" void on_signal(int sig, siginfo_t* info, void* context) {
    int saved_errno = errno;
    size_t slot = slot_of(sig);
    Use use = slot < kCaughtCount ? kCaught[slot].use : Use::Notice;
    switch (use) {
    case Use::Ending:
        end_as(sig);
        break;
    case Use::Interrupt:
        // From another process (kill, timeout, the relay): an ending
        // signal. From the terminal: Ctrl-C.
        if (info && info->si_code <= 0) {
            end_as(sig);
            break;
        }
        record_break();
        // The PC empties its key buffer at a break; so does the terminal.
        if (g_taken.raw_in_force.load()) ::tcflush(g_taken.fd, TCIFLUSH);
        g_taken.breaks.fetch_add(1);
        wake();
        break;
    case Use::Stop:
        stop_here(sig);
        break;
    case Use::Notice:
        // A shell resets the modes of a stopped job.
        if (sig == SIGCONT && g_taken.raw_in_force.load() && in_foreground())
            ::tcsetattr(g_taken.fd, TCSANOW,
                        g_taken.signals_in_force.load() ? &g_taken.raw_signals : &g_taken.raw);
        g_taken.repaint = 1;
        wake();
        break;
    case Use::Relay:
        if (info && g_taken.relay.load() > 0 && info->si_pid == g_taken.relay.load()) {
            relay_changed(info);
        } else {
            pass_on(slot, sig, info, context);
        }
        break;
    }
    errno = saved_errno;
}

void on_exit_hook() {
    give_back_now();
}

void install(size_t slot) {
    int sig = kCaught[slot].sig;
    struct sigaction ours {};
    ours.sa_sigaction = on_signal;
    sigemptyset(&ours.sa_mask);
    for (const Caught& c : kCaught)
        if (c.use != Use::Notice) sigaddset(&ours.sa_mask, c.sig);
    ours.sa_flags = SA_RESTART | SA_SIGINFO | SA_ONSTACK;
    ::sigaction(sig, &ours, nullptr);
}

void install_first(size_t slot) {
    int sig = kCaught[slot].sig;
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) return;
    // A signal ignored by whoever started us (nohup, a background job) stays
    // ignored.
    if (now.sa_handler == SIG_IGN && kCaught[slot].use != Use::Notice) return;
    g_taken.previous[slot] = now;
    install(slot);
    g_taken.installed[slot] = true;
}

void uninstall_all() {
    for (size_t i = 0; i < kCaughtCount; ++i) {
        if (!g_taken.installed[i]) continue;
        ::sigaction(kCaught[i].sig, &g_taken.previous[i], nullptr);
        g_taken.installed[i] = false;
    }
}

void ensure_signal_stack() {
    stack_t now{};
    if (::sigaltstack(nullptr, &now) != 0 || !(now.ss_flags & SS_DISABLE)) return;
    stack_t ours{};
    ours.ss_sp = g_signal_stack;
    ours.ss_size = sizeof g_signal_stack;
    ::sigaltstack(&ours, nullptr);
}

} // namespace

std::unique_ptr<RawTerminal> RawTerminal::take(int fd, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<RawTerminal> {
        if (error) *error = why;
        if (fd >= 0) ::close(fd);
        return nullptr;
    };
    if (g_taken.fd >= 0) return fail("the terminal is taken already");
    termios found{};
    if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &found) != 0)
        return fail(std::string("not a terminal: ") + std::strerror(errno));
    if (g_taken.wake[0] < 0 && ::pipe2(g_taken.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(std::string("no pipe: ") + std::strerror(errno));

    g_taken.fd = fd;
    g_taken.found = found;
    g_taken.repaint = 0;
    g_taken.resumed = 0;
    g_taken.breaks.store(0);
    g_taken.last_break_ms.store(-1);
    g_taken.farewell[0].length = g_taken.farewell[1].length = 0;
    g_taken.current.store(0);
    if (!g_exit_hook) g_exit_hook = std::atexit(on_exit_hook) == 0;
    ensure_signal_stack();
    for (size_t i = 0; i < kCaughtCount; ++i) install_first(i);

    termios raw = found;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads return at once; waiting is poll's job.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_taken.raw = raw;
    // Where Ctrl-C reaches this process alone, it becomes SIGINT without a
    // flush, so that it is seen whether or not the program reads keys; the
    // other signal keys stay keys.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = 0x03;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    g_taken.raw_signals = raw;

    if (!take_raw_now()) {
        int e = errno;
        uninstall_all();
        g_taken.fd = -1;
        return fail(std::string("cannot set raw mode: ") + std::strerror(e));
    }
    return std::unique_ptr<RawTerminal>(new RawTerminal(fd));
}

RawTerminal::~RawTerminal() {
    give_back();
    uninstall_all();
    g_taken.fd = -1;
    ::close(fd_);
}

int RawTerminal::wake_fd() const {
    return g_taken.wake[0];
}

void RawTerminal::drain_wake() {
    char buf[64];
    while (::read(g_taken.wake[0], buf, sizeof buf) > 0) {
    }
}

void RawTerminal::set_farewell(std::string_view bytes) {
    int next = 1 - g_taken.current.load();
    Farewell& f = g_taken.farewell[next];
    f.length = std::min(bytes.size(), kMaxFarewell);
    std::memcpy(f.bytes, bytes.data(), f.length);
    g_taken.current.store(next);
}

bool RawTerminal::write_all(std::string_view bytes) {
    return write_fd(fd_, bytes.data(), bytes.size());
}

TermSize RawTerminal::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {80, 25};
    return {ws.ws_col, ws.ws_row};
}

int RawTerminal::unread() const {
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

bool RawTerminal::take_repaint() {
    if (!g_taken.repaint) return false;
    g_taken.repaint = 0;
    return true;
}

bool RawTerminal::take_resumed() {
    if (!g_taken.resumed) return false;
    g_taken.resumed = 0;
    return true;
}

int RawTerminal::take_breaks() {
    return g_taken.breaks.exchange(0);
}

void RawTerminal::note_break() {
    record_break();
}

void RawTerminal::give_back() {
    give_back_now();
}

void RawTerminal::take_again() {
    if (g_taken.raw_in_force.load()) return;
    take_raw_now();
}

bool RawTerminal::taken() const {
    return g_taken.raw_in_force.load();
}

} // namespace host
