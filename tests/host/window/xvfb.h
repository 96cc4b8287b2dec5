/*
 * Forks a child that becomes Xvfb, waits for its display number and stops it again with the
 * object, so the object must outlive its X connections.
 */
#pragma once
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// An X server of our own for the window tests: Xvfb on a display number it
// picks itself and tells through a pipe.
class Xvfb {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            if (!freopen("/dev/null", "w", stderr)) _exit(127);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached if exec fails; the parent then reads end of file.
            _exit(127);
        }
        // While the parent held this write end, a dead Xvfb would never bring end of file.
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = 0, got;
        while (n < ssize_t(sizeof buf - 1) &&
               (got = read(fds[0], buf + n, sizeof buf - 1 - n)) > 0) {
            n += got;
            if (buf[n - 1] == '\n') break;
        }
        close(fds[0]);
        // "99\n" gives n = 3 and ":99"; a lone newline holds no number.
        if (n <= 1) return false;
        display_ = ":" + std::string(buf, size_t(n - 1));
        return true;
    }
    const std::string& display() const { return display_; }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};
