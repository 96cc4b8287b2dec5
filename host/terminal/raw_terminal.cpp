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
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

enum class Use { Ending, Interrupt, Stop, Notice };
struct Caught {
    int sig;
    Use use;
};
constexpr Caught kCaught[] = {
    {SIGTERM, Use::Ending}, {SIGHUP, Use::Ending},    {SIGQUIT, Use::Ending},
    {SIGABRT, Use::Ending}, {SIGINT, Use::Interrupt}, {SIGTSTP, Use::Stop},
    {SIGTTIN, Use::Stop},   {SIGTTOU, Use::Stop},     {SIGWINCH, Use::Notice},
    {SIGCONT, Use::Notice},
};
constexpr size_t kCaughtCount = std::size(kCaught);

struct Farewell {
    char bytes[RawTerminal::kMaxFarewell];
    size_t length;
};

// Signal handlers and the exit hook reach the terminal through here; only
// one terminal is taken at a time.
struct Taken {
    int fd = -1;
    termios found{}, raw{};
    // Two farewells, so that a handler always sees a whole one while the
    // other is being written.
    Farewell farewell[2]{};
    std::atomic<int> current{0};
    std::atomic<bool> raw_in_force{false};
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

void give_back_now() {
    if (!g_taken.raw_in_force.exchange(false)) return;
    const Farewell& f = g_taken.farewell[g_taken.current.load()];
    write_fd(g_taken.fd, f.bytes, f.length);
    ::tcsetattr(g_taken.fd, TCSADRAIN, &g_taken.found);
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

size_t slot_of(int sig) {
    for (size_t i = 0; i < kCaughtCount; ++i)
        if (kCaught[i].sig == sig) return i;
    return kCaughtCount;
}

// The terminal back, then the signal's former course: once this handler
// returns, whatever was there before us meets it.
void end_as(int sig) {
    give_back_now();
    size_t slot = slot_of(sig);
    if (slot < kCaughtCount) ::sigaction(sig, &g_taken.previous[slot], nullptr);
    ::raise(sig);
}

// A second break so soon ends the program at once, as Ctrl-C ends one that
// does not catch it; a shell running a script stops the script too.
void record_break() {
    int64_t now = monotonic_ms();
    int64_t last = g_taken.last_break_ms.exchange(now);
    if (last < 0 || now - last >= RawTerminal::kSecondBreakMs) return;
    give_back_now();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &dfl, nullptr);
    ::raise(SIGINT);
    unblock(SIGINT);
    ::_exit(128 + SIGINT);
}

bool in_foreground() {
    return ::tcgetpgrp(g_taken.fd) == ::getpgrp();
}

void install(size_t slot);

extern "C" void on_signal(int sig, siginfo_t* info, void*) {
    int saved_errno = errno;
    size_t slot = slot_of(sig);
    Use use = slot < kCaughtCount ? kCaught[slot].use : Use::Notice;
    switch (use) {
    case Use::Ending:
        end_as(sig);
        break;
    case Use::Interrupt:
        // From another process (kill, timeout): an ending signal. From the
        // terminal: Ctrl-C.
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
    case Use::Stop: {
        bool was_raw = g_taken.raw_in_force.load();
        give_back_now();
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
        ::raise(sig);
        unblock(sig); // stops here until SIGCONT
        install(slot);
        // Sent on into the background, the terminal stays the shell's until
        // the next draw, which stops the job again.
        if (was_raw && in_foreground() && ::tcsetattr(g_taken.fd, TCSANOW, &g_taken.raw) == 0)
            g_taken.raw_in_force.store(true);
        g_taken.repaint = 1;
        g_taken.resumed = 1;
        wake();
        break;
    }
    case Use::Notice:
        // A shell resets the modes of a stopped job.
        if (sig == SIGCONT && g_taken.raw_in_force.load() && in_foreground())
            ::tcsetattr(g_taken.fd, TCSANOW, &g_taken.raw);
        g_taken.repaint = 1;
        wake();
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
    ours.sa_flags = SA_RESTART | SA_SIGINFO;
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
    // On our own terminal Ctrl-C becomes SIGINT without a flush, so that it
    // is seen whether or not the program reads keys; the other signal keys
    // stay keys.
    bool interrupt_ours = g_taken.installed[slot_of(SIGINT)];
    if (interrupt_ours && ::tcgetpgrp(fd) == ::getpgrp()) {
        raw.c_lflag |= ISIG | NOFLSH;
        raw.c_cc[VINTR] = 0x03;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    }
    g_taken.raw = raw;

    g_taken.raw_in_force.store(true);
    // TCSANOW, not TCSAFLUSH: what was typed ahead stays to be read.
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
        int e = errno;
        g_taken.raw_in_force.store(false);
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
    if (::tcsetattr(fd_, TCSANOW, &g_taken.raw) == 0) g_taken.raw_in_force.store(true);
}

bool RawTerminal::taken() const {
    return g_taken.raw_in_force.load();
}

} // namespace host
