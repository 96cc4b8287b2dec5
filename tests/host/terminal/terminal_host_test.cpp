#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_host.h"
#include "tests/host/terminal/pty.h"

#include "pc/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using host::TermCaps;
using host::TerminalHost;

// Compares the mode flags and the two values that govern when a raw read returns; the other
// control characters and the line speeds are not compared.
void expect_same_modes(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
    EXPECT_EQ(a.c_cc[VTIME], b.c_cc[VTIME]);
}

// Keeps Ctrl-Break apart from ordinary keys, so a test can tell that Ctrl-C arrived as the one and
// not also as the other.
struct Sink : pc::KeySink {
    std::vector<uint16_t> keys;
    int breaks = 0;
    void key(uint16_t word) override { keys.push_back(word); }
    void ctrl_break() override { ++breaks; }
};

// Asks for keys and waits on the host as a program waiting for keys does,
// until `done` or a second has passed.
template <class Done> void run_until(TerminalHost& h, Sink& sink, Done done) {
    // Running out of time is not reported, so callers must check the sink themselves. The short
    // waits below let `done` be looked at again even when no input comes.
    uint64_t give_up = h.now_us() + 1000000;
    for (;;) {
        h.poll(sink);
        h.keys_asked(sink);
        if (done() || h.now_us() >= give_up) return;
        h.wait(h.now_us() + 20000, false);
    }
}

TEST(TerminalHost, RawModeEnteredAndGivenBack) {
    Pty pty;
    termios found = pty.modes();
    {
        auto h = pty.attach();
        ASSERT_TRUE(h);
        termios raw = pty.modes();
        // Without ICANON bytes arrive before Enter is pressed, and without ISIG Ctrl-C arrives
        // here as byte 0x03. Clearing ICRNL keeps Enter distinct from Ctrl-J, and clearing IXON
        // lets Ctrl-S and Ctrl-Q through. With OPOST off, output must carry its own CR before each
        // LF.
        EXPECT_FALSE(raw.c_lflag & ICANON);
        EXPECT_FALSE(raw.c_lflag & ECHO);
        EXPECT_FALSE(raw.c_lflag & ISIG);
        EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
        EXPECT_FALSE(raw.c_oflag & OPOST);
    }
    expect_same_modes(pty.modes(), found);
    // 0x18 cancels an escape sequence that may have been cut short, so the reset and the cursor-on
    // sequence after it are understood. No cursor move follows, as no screen was drawn.
    EXPECT_EQ(pty.drain(), "\x18\x1b[0m\x1b[?25h");
}

TEST(TerminalHost, KeysTypedBeforeStartAreReadFirst) {
    Pty pty;
    // These bytes are queued while the terminal is still in line mode, so a mode switch that
    // discards pending input would lose them.
    pty.type("ja\x1b[A");
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pty.type("n");
    Sink sink;
    run_until(*h, sink, [&] { return sink.keys.size() >= 4; });
    // A key word holds the scan code in its high byte and the character in its low byte: 0x246A is
    // scan code 0x24 with 'j'. The three bytes of the arrow sequence make one key, so six bytes
    // give four words.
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
    // run_until would not do here: its 20 ms waits end by themselves and would hide a host that
    // sleeps on with an Esc in hand.
    for (;;) {
        h->poll(sink);
        h->keys_asked(sink);
        if (!sink.keys.empty() || h->now_us() >= deadline) break;
        h->wait(deadline, false);
    }
    EXPECT_EQ(sink.keys, (std::vector<uint16_t>{pc::keys::kEsc}));
    EXPECT_LT(h->now_us(), deadline);
}

TEST(TerminalHost, ALoneEscHeldBackNamesWhenAHostWaitingInItsPlaceMustComeBack) {
    // The window host waits on the terminal's descriptor itself; without
    // this moment a lone Esc would wait for the next key.
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    Sink sink;
    EXPECT_EQ(h->input_deadline_us(), pc::Machine::kNever);
    pty.type("\x1b");
    uint64_t give_up = h->now_us() + 1000000;
    // The deadline exists only once the Esc has been read, and reading happens in keys_asked, so
    // the loop asks until one appears.
    while (h->input_deadline_us() == pc::Machine::kNever && h->now_us() < give_up) {
        ::usleep(2000);
        h->keys_asked(sink);
    }
    uint64_t due = h->input_deadline_us();
    ASSERT_NE(due, pc::Machine::kNever);
    EXPECT_LE(due, h->now_us() + uint64_t(host::kLoneEscMs) * 1000);
    EXPECT_TRUE(sink.keys.empty()) << "not yet: more bytes may follow";
    while (h->now_us() < due) ::usleep(1000);
    // The deadline passing hands over nothing by itself; asking again after it does, and the
    // deadline then returns to kNever.
    h->keys_asked(sink);
    EXPECT_EQ(sink.keys, (std::vector<uint16_t>{pc::keys::kEsc}));
    EXPECT_EQ(h->input_deadline_us(), pc::Machine::kNever);
}

TEST(TerminalHost, WaitSleepsUntilTheDeadlineWithoutInput) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    uint64_t deadline = h->now_us() + 50000;
    h->wait(deadline, false);
    // Only the lower bound is checked, since a busy machine may wake the process late.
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
        // Cleared on the PC's black.
        EXPECT_EQ(first.substr(0, 21), "\x1b[0m\x1b[0;30;40m\x1b[H\x1b[2J");
        EXPECT_NE(first.find("\x1b[4H     \x1b[97;44mX\x1b[37;40m "), std::string::npos);
        EXPECT_EQ(first.substr(first.size() - 17), "\x1b[3 q\x1b[4;6H\x1b[?25h");

        h->present(m);
        EXPECT_EQ(pty.drain(), "");

        m.video.write_char_attr(0, 'Y', 0x1F, 1);
        h->present(m);
        EXPECT_EQ(pty.drain(), "\x1b[?25l\x1b[97;44mY\x1b[D\x1b[?25h");
    }
    h.reset();
    // Given back with the cursor on the row after the PC's, the rows below
    // it blank.
    EXPECT_EQ(pty.drain(), "\x18\x1b[0m\x1b[0 q\x1b[?25h\x1b[5;1H");
}

// As DOS's prompt came: at the PC's cursor or on the row after it where the
// screen below is blank, below the screen otherwise, scrolling the terminal
// only when the screen fills it.
TEST(TerminalHost, TheShellGoesOnWhereThePcsPromptWould) {
    struct Case {
        const char* what;
        uint8_t cursor_col, cursor_row;
        std::vector<std::pair<int, int>> text; // (col, row) of an X
        std::string_view given_back;
    };
    const Case cases[] = {
        {"blank screen", 0, 0, {}, "\x1b[1;1H"},
        {"at the start of a blank row", 0, 7, {{3, 6}}, "\x1b[8;1H"},
        {"after text on its row", 4, 7, {{3, 7}}, "\x1b[9;1H"},
        {"on a blank last row", 0, 24, {{0, 23}}, "\x1b[25;1H"},
        {"text below the cursor", 0, 2, {{0, 20}}, "\x1b[25;1H\r\n"},
        {"text on the last row", 10, 24, {{0, 24}}, "\x1b[25;1H\r\n"},
    };
    for (const Case& c : cases) {
        Pty pty;
        auto h = pty.attach();
        ASSERT_TRUE(h);
        {
            pc::Machine m(*h);
            for (auto [col, row] : c.text) {
                m.video.set_cursor(0, uint8_t(col), uint8_t(row));
                m.video.write_char_attr(0, 'X', 0x07, 1);
            }
            m.video.set_cursor(0, c.cursor_col, c.cursor_row);
            h->present(m);
            pty.drain();
        }
        h.reset();
        const std::string out = pty.drain();
        EXPECT_TRUE(out.ends_with(c.given_back)) << c.what << ": " << out;
    }
}

TEST(TerminalHost, AProgramRunAfterAnotherStartsWithLinesBelowIt) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine first(*h);
    first.run([](pc::Machine& m) { m.video.set_cursor(0, 5, 3); });
    EXPECT_TRUE(pty.modes().c_lflag & ICANON) << "given back at the end";
    // Discards the first program's screen and ending, so that the comparison below sees the second
    // program alone.
    pty.drain();
    pc::Machine second(*h);
    second.run([](pc::Machine& m) {
        for (char c : std::string_view("ja\r\n")) m.video.teletype(uint8_t(c));
    });
    // No clearing and no positioning: the second program starts in line output again, although the
    // first one had used the screen.
    EXPECT_EQ(pty.drain(), "ja\r\n\x18\x1b[0m\x1b[0 q\x1b[?25h");
}

TEST(TerminalHost, LineOutputWrapsAtThePcsEightyColumns) {
    Pty pty;
    // At 100 columns the terminal would not wrap after 80 by itself, so the line break in the
    // output has to come from the host.
    pty.resize(100, 25);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    for (int i = 0; i < 85; ++i) m.video.teletype('x');
    h->present(m);
    EXPECT_EQ(pty.drain(), std::string(80, 'x') + "\r\n" + std::string(5, 'x'));
}

TEST(TerminalHost, ScreenCentredOnBlackInALargerTerminal) {
    Pty pty;
    pty.resize(120, 40);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    {
        pc::Machine m(*h);
        m.video.set_cursor(0, 0, 24);
        m.video.write_char_attr(0, 'Z', 0x07, 1);
        m.video.set_cursor(0, 0, 0);
        m.video.write_char_attr(0, 'A', 0x1F, 1);
        h->present(m);
        std::string out = pty.drain();
        EXPECT_EQ(h->place().col, 20);
        EXPECT_EQ(h->place().row, 7);
        EXPECT_EQ(out.substr(0, 21), "\x1b[0m\x1b[0;30;40m\x1b[H\x1b[2J");
        EXPECT_NE(out.find("\x1b[8;21H\x1b[0;97;44mA"), std::string::npos);
        EXPECT_NE(out.find("\x1b[32;21H"), std::string::npos); // the PC's last row
        EXPECT_EQ(out.find("\x1b[33;"), std::string::npos);
        EXPECT_EQ(out.find(";20H"), std::string::npos);
    }
    h.reset();
    // The screen shows text to its last row: the shell goes on in the first
    // line below it.
    EXPECT_NE(pty.drain().find("\x1b[33;1H"), std::string::npos);
}

// Resizes the terminal from another thread after `after`, as a user does.
std::thread resize_later(const Pty& pty, int cols, int rows, std::chrono::milliseconds after) {
    // The pseudo-terminal is captured by reference, so the caller must join the thread before it
    // goes out of scope.
    return std::thread([&pty, cols, rows, after] {
        std::this_thread::sleep_for(after);
        pty.resize(cols, rows);
        // The pseudo-terminal is not this process's controlling one, so resizing it brings no
        // signal and the test sends it. kill addresses the whole process; raise would signal just
        // this helper thread.
        kill(getpid(), SIGWINCH);
    });
}

TEST(TerminalHost, TooSmallAsksToGrowThenHoldsThePcUntilResized) {
    Pty pty;
    pty.resize(80, 24);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    m.video.set_cursor(0, 0, 24);
    m.video.write_char_attr(0, 'Z', 0x1F, 1);
    int ticks = 0;
    m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall&) { ++ticks; }));

    uint64_t machine_before = h->now_us();
    auto real_before = std::chrono::steady_clock::now();
    std::thread user = resize_later(pty, 80, 25, std::chrono::milliseconds(400));
    h->present(m);
    user.join();
    auto real_held = std::chrono::steady_clock::now() - real_before;
    uint64_t machine_held = h->now_us() - machine_before;

    std::string out = pty.drain();
    EXPECT_NE(out.find("\x1b[8;25;80t"), std::string::npos);
    EXPECT_NE(out.find("Please enlarge the terminal to 80x25 (now 80x24). Any key: go on anyway"),
              std::string::npos);
    // Then the whole screen, down to its last row.
    EXPECT_NE(out.find("\x1b[25H\x1b[97;44mZ"), std::string::npos);
    EXPECT_GE(real_held, std::chrono::milliseconds(400));
    EXPECT_LT(machine_held, 100000u);
    m.safe_point();
    EXPECT_EQ(ticks, 0);

    // The terminal grew as asked: its old size comes back at the end.
    h.reset();
    EXPECT_NE(pty.drain().find("\x1b[8;24;80t"), std::string::npos);
}

TEST(TerminalHost, AKeyGoesOnWithTheTopLeftPartAndIsNotTyped) {
    Pty pty;
    pty.resize(40, 10);
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    m.video.set_cursor(0, 0, 0);
    pty.type("x");
    h->present(m);
    std::string small = pty.drain();
    // The notice, cut to the terminal's width.
    EXPECT_NE(small.find("Please enlarge the terminal to 80x25"), std::string::npos);
    EXPECT_EQ(small.find("Taste"), std::string::npos);
    // Then ten rows of forty blanks, each row after the first begun by CR LF.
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
    Sink sink;
    h->keys_asked(sink);
    EXPECT_TRUE(sink.keys.empty());

    // Resized, smaller still: the choice stands.
    pty.resize(30, 8);
    raise(SIGWINCH);
    h->present(m);
    EXPECT_EQ(pty.drain().find("Please enlarge"), std::string::npos);

    pty.resize(80, 25);
    raise(SIGWINCH);
    h->present(m);
    std::string large = pty.drain();
    EXPECT_NE(large.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(large.find("\x1b[25H"), std::string::npos);
}

TEST(TerminalHost, DrawingAFrameDeliversNoTick) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    pc::Machine m(*h);
    int ticks = 0;
    m.vectors.set(0x1C, m.vectors.add_handler([&](pc::IntCall&) { ++ticks; }));
    m.video.set_cursor(0, 3, 3);
    // A tick comes about every 55 ms, so two are due after 120 ms. They stay pending while frames
    // are drawn, because present must not run the program's timer handler halfway through.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    for (int frame = 0; frame < 3; ++frame) {
        // Straight into video memory, as a program paints a frame.
        m.mem.write8(m.video.text_page(0) + uint16_t(frame * 2), uint8_t('a' + frame));
        // No video call announces the change, so the host has to find it by comparing video
        // memory. The offset steps by two because an attribute byte follows each character.
        h->present(m);
        EXPECT_NE(pty.drain().find(char('a' + frame)), std::string::npos);
    }
    EXPECT_EQ(ticks, 0);
    // They were due all along.
    m.safe_point();
    EXPECT_GE(ticks, 2);
}

TEST(TerminalHost, KeysNotAskedForStayInTheTerminal) {
    Pty pty;
    pty.type("jn\x1b[A");
    {
        auto h = pty.attach();
        ASSERT_TRUE(h);
        Sink sink;
        // Waiting, drawing and safe points read nothing...
        pc::Machine m(*h);
        m.video.set_cursor(0, 0, 0);
        h->present(m);
        h->wait(h->now_us() + 20000, false);
        h->poll(sink);
        EXPECT_TRUE(sink.keys.empty());
        // ...a key asked for is read, and nothing after it.
        h->keys_asked(sink);
        // One request takes one key: of the five bytes typed, 'j' is read, and 'n' and the three
        // bytes of the arrow stay for whoever reads the terminal next.
        EXPECT_EQ(sink.keys, std::vector<uint16_t>{0x246A});
    }
    char rest[8] = {};
    ASSERT_EQ(read(pty.slave, rest, sizeof rest), 4);
    EXPECT_EQ(std::string(rest, 4), "n\x1b[A");
}

// A key that comes after the program found none, while its screen still goes
// out, is the program's: its wait ends at once, not at the deadline.
TEST(TerminalHost, AKeyTypedAfterAVainAskEndsTheWait) {
    Pty pty;
    auto h = pty.attach();
    ASSERT_TRUE(h);
    Sink sink;
    h->keys_asked(sink);
    EXPECT_TRUE(sink.keys.empty());
    pty.type("j");
    pollfd typed{pty.slave, POLLIN, 0};
    ASSERT_EQ(::poll(&typed, 1, 5000), 1);
    const uint64_t deadline = h->now_us() + 20'000'000;
    h->wait(deadline, false);
    EXPECT_LT(h->now_us(), deadline);
    h->keys_asked(sink);
    EXPECT_EQ(sink.keys, std::vector<uint16_t>{0x246A});
}

TEST(TerminalHostDeathTest, GivenBackOnEndingSignals) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Pty pty;
        termios found = pty.modes();
        // The child must die by the signal itself, not by an ordinary exit, so that its parent
        // sees the true cause. No destructor runs on that path, so the modes and the cursor have
        // to be restored while the signal is handled. Status 2 means attaching failed, 3 that the
        // signal did not end the process.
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
    // Closing the master hangs up the terminal. It is not the child's controlling one, so the
    // system sends no SIGHUP for it; the host must notice the loss and end the process that way.
    // About a second of waits is the limit before status 3.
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

// In a child of its own, on a terminal that is its controlling one, so that
// the terminal turns Ctrl-C into SIGINT: the first is the PC's Ctrl-Break,
// the second ends the process.
[[noreturn]] void break_twice(int master, int slave) {
    // Only a session leader without a controlling terminal can take one, so the new session must
    // come before TIOCSCTTY.
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(2);
    auto h = TerminalHost::attach(dup(slave), TermCaps{}, nullptr);
    if (!h) _exit(2);
    Sink sink;
    if (write(master, "\x03", 1) != 1) _exit(2);
    run_until(*h, sink, [&] { return sink.breaks > 0; });
    if (sink.breaks != 1 || !sink.keys.empty()) _exit(4);
    if (write(master, "\x03", 1) != 1) _exit(2);
    // The condition never holds, so the second Ctrl-C has a full second to end the process;
    // reaching _exit(3) means it did not.
    run_until(*h, sink, [] { return false; });
    _exit(3);
}

TEST(TerminalHostDeathTest, ASecondCtrlCWithinASecondEndsAtOnce) {
    Pty pty;
    termios found = pty.modes();
    EXPECT_EXIT(break_twice(pty.master, pty.slave), testing::KilledBySignal(SIGINT), "");
    expect_same_modes(pty.modes(), found);
    EXPECT_NE(pty.drain().find("\x1b[?25h"), std::string::npos);
}

// A shell running a script, as dash does it: a session of its own on the
// terminal, SIGINT left as it was, its child in its own group. `program`
// runs in the child, not its group's leader, and `judge` gets the child's
// wait status; the shell ends with what `judge` returns.
template <class Program, class Judge>
[[noreturn]] void as_a_script(int slave, Program program, Judge judge) {
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(90);
    pid_t child = fork();
    if (child == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        program();
        _exit(91);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(judge(status));
}

bool leads_the_foreground(int slave) {
    return getpgrp() == getpid() && tcgetpgrp(slave) == getpgrp();
}

TEST(TerminalHostDeathTest, ASingleCtrlCIsTheProgramsAlone) {
    Pty pty;
    termios found = pty.modes();
    EXPECT_EXIT(
        as_a_script(
            pty.slave,
            [&] {
                pid_t job = getpgrp();
                auto h = TerminalHost::attach(dup(pty.slave), TermCaps{}, nullptr);
                if (!h || !leads_the_foreground(pty.slave)) _exit(2);
                Sink sink;
                if (write(pty.master, "\x03", 1) != 1) _exit(2);
                run_until(*h, sink, [&] { return sink.breaks > 0; });
                if (sink.breaks != 1) _exit(3);
                h.reset();
                _exit(getpgrp() == job && tcgetpgrp(pty.slave) == job ? 42 : 4);
            },
            [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 42 ? 0 : 5; }),
        testing::ExitedWithCode(0), "");
    expect_same_modes(pty.modes(), found);
}

TEST(TerminalHostDeathTest, ASecondCtrlCEndsTheScriptToo) {
    Pty pty;
    EXPECT_EXIT(as_a_script(
                    pty.slave,
                    [&] {
                        auto h = TerminalHost::attach(dup(pty.slave), TermCaps{}, nullptr);
                        if (!h) _exit(2);
                        Sink sink;
                        if (write(pty.master, "\x03", 1) != 1) _exit(2);
                        run_until(*h, sink, [&] { return sink.breaks > 0; });
                        if (write(pty.master, "\x03", 1) != 1) _exit(2);
                        run_until(*h, sink, [] { return false; });
                        _exit(3);
                    },
                    [](int) { return 6; }),
                testing::KilledBySignal(SIGINT), "");
}

// Until `done` or five seconds have passed.
template <class Done> bool soon(Done done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        usleep(10000);
    }
    return done();
}

// What the shell sends its job reaches the program through the relay; a
// program killed outright has the terminal handed back by the relay.
TEST(TerminalHostDeathTest, TheJobsSignalsReachTheProgram) {
    for (int sig : {SIGTERM, SIGKILL}) {
        Pty pty;
        termios found = pty.modes();
        EXPECT_EXIT(
            {
                setsid();
                if (ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(90);
                pid_t child = fork();
                if (child == 0) {
                    auto h = TerminalHost::attach(dup(pty.slave), TermCaps{}, nullptr);
                    for (;;) pause();
                }
                if (!soon([&] { return tcgetpgrp(pty.slave) == child; })) _exit(2);
                if (sig == SIGKILL) {
                    kill(child, sig);
                } else {
                    signal(sig, SIG_IGN);
                    kill(0, sig); // as kill %1 does, with the shell in the job
                }
                int status = 0;
                waitpid(child, &status, 0);
                if (!WIFSIGNALED(status) || WTERMSIG(status) != sig) _exit(3);
                if (!soon([&] { return tcgetpgrp(pty.slave) == getpgrp(); })) _exit(4);
                _exit(0);
            },
            testing::ExitedWithCode(0), "")
            << strsignal(sig);
        expect_same_modes(pty.modes(), found);
    }
}

// AddressSanitizer keeps the faults it reports for itself: the program's
// handlers never see them in that build.
#if defined(__SANITIZE_ADDRESS__)
#define ASAN_OWNS_FAULTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASAN_OWNS_FAULTS 1
#endif
#endif

TEST(TerminalHostDeathTest, GivenBackOnFaultsAndAborts) {
#ifdef ASAN_OWNS_FAULTS
    const std::initializer_list<int> signals = {SIGTRAP, SIGABRT, SIGILL, SIGSYS};
#else
    const std::initializer_list<int> signals = {SIGTRAP, SIGABRT, SIGSEGV, SIGBUS,
                                                SIGFPE,  SIGILL,  SIGSYS};
#endif
    for (int sig : signals) {
        Pty pty;
        termios found = pty.modes();
        EXPECT_EXIT(as_a_script(
                        pty.slave,
                        [&] {
                            auto h = TerminalHost::attach(dup(pty.slave), TermCaps{}, nullptr);
                            if (!h || !leads_the_foreground(pty.slave)) _exit(2);
                            if (sig == SIGILL) __builtin_trap();
                            raise(sig);
                        },
                        [&](int status) {
                            if (!WIFSIGNALED(status) || WTERMSIG(status) != sig) return 8;
                            return tcgetpgrp(pty.slave) == getpgrp() ? 0 : 9;
                        }),
                    testing::ExitedWithCode(0), "")
            << strsignal(sig);
        expect_same_modes(pty.modes(), found);
        EXPECT_NE(pty.drain().find("\x1b[?25h"), std::string::npos) << strsignal(sig);
    }
}

TEST(TerminalHostDeathTest, NoTerminalIsSaidInOneLine) {
    // Without a controlling terminal /dev/tty cannot be opened. The pattern leaves the system's
    // error text open but excludes a line break inside it, so the message must be exactly one
    // line.
    EXPECT_EXIT(
        {
            setsid(); // no controlling terminal from here on
            auto h = host::open_terminal_or_explain("waehle");
            _exit(h ? 0 : 3);
        },
        testing::ExitedWithCode(3), "^waehle: needs a terminal \\(/dev/tty: [^\n]*\\)\n$");
}

} // namespace
