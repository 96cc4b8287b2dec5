#include "host/terminal/terminal_host.h"

#include "pc/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using host::TermCaps;
using host::TerminalHost;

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
    std::unique_ptr<TerminalHost> attach() const {
        std::string error;
        auto h = TerminalHost::attach(dup(slave), TermCaps{}, &error);
        EXPECT_TRUE(h) << error;
        return h;
    }
};

void expect_same_modes(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
    EXPECT_EQ(a.c_cc[VTIME], b.c_cc[VTIME]);
}

struct Sink : pc::KeySink {
    std::vector<uint16_t> keys;
    int breaks = 0;
    void key(uint16_t word) override { keys.push_back(word); }
    void ctrl_break() override { ++breaks; }
};

// Waits on the host, as an idle program does, until `done` or a second
// has passed.
template <class Done> void run_until(TerminalHost& h, Sink& sink, Done done) {
    uint64_t give_up = h.now_us() + 1000000;
    while (!done() && h.now_us() < give_up) {
        h.wait(h.now_us() + 20000, false);
        h.poll(sink);
    }
}

TEST(TerminalHost, RawModeEnteredAndGivenBack) {
    Pty pty;
    termios found = pty.modes();
    {
        auto h = pty.attach();
        ASSERT_TRUE(h);
        termios raw = pty.modes();
        EXPECT_FALSE(raw.c_lflag & ICANON);
        EXPECT_FALSE(raw.c_lflag & ECHO);
        EXPECT_FALSE(raw.c_lflag & ISIG);
        EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
        EXPECT_FALSE(raw.c_oflag & OPOST);
    }
    expect_same_modes(pty.modes(), found);
    EXPECT_EQ(pty.drain(), "\x18\x1b[0m\x1b[?25h");
}

TEST(TerminalHost, KeysTypedBeforeStartAreReadFirst) {
    Pty pty;
    pty.type("ja\x1b[A");
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pty.type("n");
    Sink sink;
    run_until(*h, sink, [&] { return sink.keys.size() >= 4; });
    EXPECT_EQ(sink.keys, (std::vector<uint16_t>{0x246A, 0x1E61, pc::keys::kUp, 0x316E}));
}

TEST(TerminalHost, CtrlCIsCtrlBreakAndALoneEscWaitsBriefly) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    Sink sink;
    pty.type("\x03");
    run_until(*h, sink, [&] { return sink.breaks > 0; });
    EXPECT_EQ(sink.breaks, 1);
    EXPECT_TRUE(sink.keys.empty());

    pty.type("\x1b");
    // The wait ends for the lone Esc long before its deadline.
    uint64_t deadline = h->now_us() + 5000000;
    while (sink.keys.empty() && h->now_us() < deadline) {
        h->wait(deadline, false);
        h->poll(sink);
    }
    EXPECT_EQ(sink.keys, (std::vector<uint16_t>{pc::keys::kEsc}));
    EXPECT_LT(h->now_us(), deadline);
}

TEST(TerminalHost, WaitSleepsUntilTheDeadlineWithoutInput) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    uint64_t deadline = h->now_us() + 50000;
    h->wait(deadline, false);
    EXPECT_GE(h->now_us(), deadline);
}

TEST(TerminalHost, LineOutputThenTheScreenByDifference) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    {
        pc::Machine m(*h);
        for (char c : std::string_view("Gr\x81\xE1 \x01\r\n")) m.video.teletype(uint8_t(c));
        h->present(m);
        EXPECT_EQ(pty.drain(), "Grüß ☺\r\n");

        m.video.set_cursor(0, 5, 3);
        m.video.write_char_attr(0, 'X', 0x1F, 1);
        h->present(m);
        std::string first = pty.drain();
        EXPECT_EQ(first.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");
        EXPECT_NE(first.find("\x1b[4H     \x1b[97;44mX\x1b[37;40m "), std::string::npos);
        EXPECT_EQ(first.substr(first.size() - 17), "\x1b[3 q\x1b[4;6H\x1b[?25h");

        h->present(m);
        EXPECT_EQ(pty.drain(), "");

        m.video.write_char_attr(0, 'Y', 0x1F, 1);
        h->present(m);
        EXPECT_EQ(pty.drain(), "\x1b[?25l\x1b[97;44mY\x1b[D\x1b[?25h");
    }
    h.reset();
    // Given back with the cursor where the PC left it, on a line of its own.
    EXPECT_EQ(pty.drain(), "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[4;6H\r\n");
}

TEST(TerminalHost, LineOutputWrapsAtThePcsEightyColumns) {
    Pty pty;
    pty.resize(100, 25);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    for (int i = 0; i < 85; ++i) m.video.teletype('x');
    h->present(m);
    EXPECT_EQ(pty.drain(), std::string(80, 'x') + "\r\n" + std::string(5, 'x'));
}

TEST(TerminalHost, ScreenClippedToASmallTerminalAndRedrawnWhenResized) {
    Pty pty;
    pty.resize(40, 10);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    m.video.set_cursor(0, 0, 0);
    h->present(m);
    std::string small = pty.drain();
    // Ten rows of forty blanks, each row after the first begun by CR LF.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = small.find(what); at != std::string::npos;
             at = small.find(what, at + what.size()))
            ++n;
        return n;
    };
    EXPECT_EQ(count(std::string(40, ' ')), 10u);
    EXPECT_EQ(count(std::string(41, ' ')), 0u);
    EXPECT_EQ(count("\r\n"), 9u);

    pty.resize(80, 25);
    raise(SIGWINCH);
    h->present(m);
    std::string large = pty.drain();
    EXPECT_NE(large.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(large.find("\x1b[25H"), std::string::npos);
}

TEST(TerminalHostDeathTest, GivenBackOnEndingSignals) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Pty pty;
        termios found = pty.modes();
        EXPECT_EXIT(
            {
                auto h = TerminalHost::attach(dup(pty.slave), TermCaps{}, nullptr);
                if (!h) _exit(2);
                raise(sig);
                _exit(3);
            },
            testing::KilledBySignal(sig), "")
            << strsignal(sig);
        expect_same_modes(pty.modes(), found);
        EXPECT_NE(pty.drain().find("\x1b[?25h"), std::string::npos) << strsignal(sig);
    }
}

// In a child of its own: the terminal's other side closes while the host
// waits for keys.
[[noreturn]] void wait_while_the_terminal_goes() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) _exit(2);
    auto h = TerminalHost::attach(slave, TermCaps{}, nullptr);
    if (!h) _exit(2);
    close(master);
    Sink sink;
    for (int i = 0; i < 100; ++i) {
        h->wait(h->now_us() + 10000, false);
        h->poll(sink);
    }
    _exit(3);
}

TEST(TerminalHostDeathTest, EndsAsHungUpWhenTheTerminalGoes) {
    EXPECT_EXIT(wait_while_the_terminal_goes(), testing::KilledBySignal(SIGHUP), "");
}

TEST(TerminalHostDeathTest, NoTerminalIsSaidInOneLine) {
    EXPECT_EXIT(
        {
            setsid(); // no controlling terminal from here on
            auto h = host::open_terminal_or_explain("waehle");
            _exit(h ? 0 : 3);
        },
        testing::ExitedWithCode(3), "^waehle: needs a terminal \\(/dev/tty: [^\n]*\\)\n$");
}

} // namespace
