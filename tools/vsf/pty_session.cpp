#include "tools/vsf/pty_session.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vsf {

namespace {

struct termios g_saved;
volatile sig_atomic_t g_stop = 0; // the signal that ends the session

void on_signal(int sig) {
    if (!g_stop) g_stop = sig;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

int exit_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool write_all(int fd, std::string_view b) {
    while (!b.empty()) {
        const ssize_t n = write(fd, b.data(), b.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        b.remove_prefix(size_t(n));
    }
    return true;
}

// The command in the child of forkpty(); never returns.
[[noreturn]] void run_command(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const auto& a : words) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLUMNS", "80", 1);
    setenv("LINES", "25", 1);
    execvp(argv[0], argv.data());
    const std::string why = "vsf: cannot run " + words[0] + ": " + std::strerror(errno) + "\r\n";
    (void)!write(STDERR_FILENO, why.data(), why.size());
    _exit(127);
}

// After the hang-up: the command's end, or, when a signal ended the
// recording, a SIGHUP and a short wait for it.
void wait_for_command(pid_t pid, bool pid_done, int status, PtyResult& r) {
    if (!pid_done && !r.signal) {
        while (!(pid_done = waitpid(pid, &status, 0) == pid) && errno == EINTR && !g_stop) {
        }
        if (!pid_done) r.signal = g_stop;
    }
    if (!pid_done && r.signal) {
        kill(pid, SIGHUP);
        // What ignores a hang-up lives on, as it would after a terminal closed.
        for (int tries = 0; tries < 200 && !pid_done; ++tries) {
            pid_done = waitpid(pid, &status, WNOHANG) == pid;
            if (!pid_done) usleep(10000);
        }
        r.running = !pid_done;
    }
    if (pid_done) r.status = exit_status(status);
}

} // namespace

PtyResult run_pty(const PtySession& s, std::function<void(std::string_view)>& write_back) {
    PtyResult r;
    if (s.argv.empty()) {
        r.error = "no command";
        return r;
    }
    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    // Without SA_RESTART, so that the signal breaks the wait in poll().
    g_stop = 0;
    struct sigaction old[std::size(kEndSignals)];
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &sa, &old[i]);
    auto restore_signals = [&] {
        for (size_t i = 0; i < std::size(kEndSignals); ++i)
            sigaction(kEndSignals[i], &old[i], nullptr);
    };

    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        r.error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        restore_signals();
        return r;
    }
    if (pid == 0) run_command(s.argv);
    r.started = true;
    write_back = [master](std::string_view b) { write_all(master, b); };

    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved) == 0;
    bool raw_set = false;
    if (tty) {
        struct termios raw = g_saved;
        cfmakeraw(&raw);
        raw_set = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
    }

    auto now_us = [&] {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count());
    };
    bool input_open = true;
    bool pid_done = false;
    bool ended = false;
    int status = 0;
    char buf[65536];
    // What is waiting on the master side; a command that is still running
    // could write for ever, so `reads` bounds it.
    auto read_rest = [&](int reads) {
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        ssize_t got;
        while (reads-- > 0 && (got = read(master, buf, sizeof buf)) > 0)
            if (s.output) s.output(now_us(), {buf, size_t(got)});
    };
    while (!ended) {
        struct pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // A command that ended while something it started holds the
        // terminal open is not waited for: a check every 50 ms.
        const int n = poll(fds, input_open ? 2 : 1, 50);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = read(master, buf, sizeof buf);
            if (got > 0 && s.output) s.output(now_us(), {buf, size_t(got)});
            if (got < 0 && errno != EINTR && errno != EAGAIN) ended = true;
            if (got == 0) ended = true;
        }
        if (n > 0 && input_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
            if (got <= 0)
                input_open = false;
            else
                write_all(master, {buf, size_t(got)});
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // What it wrote before it ended is still to be read.
            read_rest(INT_MAX);
            r.status = exit_status(status);
            pid_done = true;
            ended = true;
        } else if (g_stop) {
            read_rest(16);
            r.signal = g_stop;
            ended = true;
        }
        if (!ended && s.idle) s.idle(now_us());
    }
    r.end_us = now_us();
    write_back = nullptr;
    // Closing the master side hangs the terminal up: the kernel sends SIGHUP
    // to the command, the session's leader, and to the job in its foreground.
    close(master);
    wait_for_command(pid, pid_done, status, r);
    if (raw_set) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    restore_signals();
    return r;
}

} // namespace vsf
