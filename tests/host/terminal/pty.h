#pragma once
#include "host/terminal/terminal_host.h"
#include "pc/devices.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal: the host gets the slave side, the test plays the
// terminal on the master side.
struct Pty {
    int master = -1, slave = -1;
    Pty() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void type(std::string_view keys) const {
        EXPECT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    // What the host has sent so far.
    std::string drain() const {
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        return out;
    }
    void resize(int cols, int rows) const {
        winsize ws{};
        ws.ws_col = uint16_t(cols);
        ws.ws_row = uint16_t(rows);
        ioctl(slave, TIOCSWINSZ, &ws);
    }
    termios modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    // As the terminal host leaves it: no echo of what the terminal answers.
    void make_raw() const {
        termios raw = modes();
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    std::unique_ptr<host::TerminalHost> attach(const host::TermCaps& caps = {}) const {
        std::string error;
        auto h = host::TerminalHost::attach(dup(slave), caps, &error);
        EXPECT_TRUE(h) << error;
        return h;
    }
};
