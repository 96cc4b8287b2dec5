#include "host/terminal/raw_terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kOtherSignals[] = {SIGWINCH, SIGCONT};
constexpr size_t kEndingCount = std::size(kEndingSignals);
constexpr size_t kOtherCount = std::size(kOtherSignals);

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
    struct sigaction previous[kEndingCount + kOtherCount]{};
    bool installed[kEndingCount + kOtherCount]{};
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

// Async-signal-safe.
void give_back_now() {
    if (!g_taken.raw_in_force.exchange(false)) return;
    const Farewell& f = g_taken.farewell[g_taken.current.load()];
    write_fd(g_taken.fd, f.bytes, f.length);
    ::tcsetattr(g_taken.fd, TCSADRAIN, &g_taken.found);
}

extern "C" void on_ending_signal(int sig) {
    int saved_errno = errno;
    give_back_now();
    for (size_t i = 0; i < kEndingCount; ++i) {
        if (kEndingSignals[i] != sig) continue;
        // Blocked while this handler runs, the signal then meets whatever
        // was there before us.
        ::sigaction(sig, &g_taken.previous[i], nullptr);
        ::raise(sig);
    }
    errno = saved_errno;
}

extern "C" void on_other_signal(int sig) {
    int saved_errno = errno;
    // A shell resets the modes of a stopped job.
    if (sig == SIGCONT && g_taken.raw_in_force.load())
        ::tcsetattr(g_taken.fd, TCSANOW, &g_taken.raw);
    g_taken.repaint = 1;
    errno = saved_errno;
}

void on_exit_hook() {
    give_back_now();
}

void install(size_t slot, int sig, void (*handler)(int)) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) return;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (now.sa_handler == SIG_IGN && slot < kEndingCount) return;
    struct sigaction ours {};
    ours.sa_handler = handler;
    sigemptyset(&ours.sa_mask);
    for (int s : kEndingSignals) sigaddset(&ours.sa_mask, s);
    ours.sa_flags = SA_RESTART;
    if (::sigaction(sig, &ours, &g_taken.previous[slot]) == 0) g_taken.installed[slot] = true;
}

void uninstall_all() {
    for (size_t i = 0; i < kEndingCount + kOtherCount; ++i) {
        if (!g_taken.installed[i]) continue;
        int sig = i < kEndingCount ? kEndingSignals[i] : kOtherSignals[i - kEndingCount];
        ::sigaction(sig, &g_taken.previous[i], nullptr);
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

    termios raw = found;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads return at once; waiting is poll's job.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;

    g_taken.fd = fd;
    g_taken.found = found;
    g_taken.raw = raw;
    g_taken.repaint = 0;
    g_taken.farewell[0].length = g_taken.farewell[1].length = 0;
    g_taken.current.store(0);
    if (!g_exit_hook) g_exit_hook = std::atexit(on_exit_hook) == 0;
    for (size_t i = 0; i < kEndingCount; ++i) install(i, kEndingSignals[i], on_ending_signal);
    for (size_t i = 0; i < kOtherCount; ++i)
        install(kEndingCount + i, kOtherSignals[i], on_other_signal);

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

bool RawTerminal::take_repaint() {
    if (!g_taken.repaint) return false;
    g_taken.repaint = 0;
    return true;
}

void RawTerminal::give_back() {
    give_back_now();
}

} // namespace host
