/*
 * Forks a command onto a new pseudo-terminal and relays bytes both ways in one poll loop: its
 * output goes to the caller's callback with a time stamp, standard input goes to the command. The
 * loop ends when the command is reaped, the terminal's far side closes or poll fails. The saved
 * modes and the raw flag are globals because the signal handler must restore the terminal too, so
 * a process can run one session at a time.
 */
#include "tools/vsf/pty_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vsf {

namespace {

struct termios g_saved;
volatile sig_atomic_t g_raw = 0;

// Clearing the flag makes a second call do nothing, so the handler and the normal end can share
// it.
void give_back_terminal() {
    if (g_raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    g_raw = 0;
}

// Restores the modes first, then raises the signal again under its default action, so the process
// still dies by it and its parent sees the true cause.
void on_signal(int sig) {
    give_back_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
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

} // namespace

PtyResult run_pty(const PtySession& s, std::function<void(std::string_view)>& write_back) {
    PtyResult r;
    if (s.argv.empty()) {
        r.error = "no command";
        return r;
    }
    std::vector<char*> argv;
    for (const auto& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    struct winsize ws = {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        r.error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return r;
    }
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLUMNS", "80", 1);
        setenv("LINES", "25", 1);
        execvp(argv[0], argv.data());
        const std::string why =
            "vsf: cannot run " + s.argv[0] + ": " + std::strerror(errno) + "\r\n";
        (void)!write(STDERR_FILENO, why.data(), why.size());
        // _exit skips the exit handlers and stdio buffers copied from the parent. The parent still
        // reports started as true here; the failed exec shows as status 127.
        _exit(127);
    }
    r.started = true;
    write_back = [master](std::string_view b) { write_all(master, b); };

    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved) == 0;
    struct sigaction old_int {
    }, old_term{}, old_hup{};
    if (tty) {
        struct sigaction sa {};
        sa.sa_handler = on_signal;
        sigaction(SIGINT, &sa, &old_int);
        sigaction(SIGTERM, &sa, &old_term);
        sigaction(SIGHUP, &sa, &old_hup);
        struct termios raw = g_saved;
        cfmakeraw(&raw);
        g_raw = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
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
    while (!ended) {
        struct pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // A command that ended while something it started holds the
        // terminal open is not waited for: a check every 50 ms.
        const int n = poll(fds, input_open ? 2 : 1, 50);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = read(master, buf, sizeof buf);
            if (got > 0 && s.output) s.output(now_us(), {buf, size_t(got)});
            // On Linux the read fails with EIO once the last process has closed the command's
            // side; that is a normal end.
            if (got < 0 && errno != EINTR && errno != EAGAIN) ended = true;
            if (got == 0) ended = true;
        }
        if (n > 0 && input_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
            // Input at its end would make poll return at once every round, so it is no longer
            // watched; the command runs on.
            if (got <= 0)
                input_open = false;
            else
                write_all(master, {buf, size_t(got)});
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // What it wrote before it ended is still to be read.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            // Non-blocking, so the loop stops at an empty buffer even if a background process
            // keeps the terminal open.
            ssize_t got;
            while ((got = read(master, buf, sizeof buf)) > 0)
                if (s.output) s.output(now_us(), {buf, size_t(got)});
            // A command killed by SIGKILL (9) gives 128 + 9 = 137, as in a shell.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_done = true;
            ended = true;
        }
    }
    r.end_us = now_us();
    // The closure holds the descriptor's number, which means nothing once master is closed, so it
    // is dropped first.
    write_back = nullptr;
    close(master);
    if (!pid_done) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (tty) {
        give_back_terminal();
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGTERM, &old_term, nullptr);
        sigaction(SIGHUP, &old_hup, nullptr);
    }
    return r;
}

} // namespace vsf
