/*
 * Runs the window host against a real X server, with a fake host in the terminal's place or with
 * none at all. The tests push SDL events into the queue, let the machine idle or read its keyboard
 * so that the host picks them up, and then check the key words, the state of the window and what
 * reached the terminal. One server serves the whole suite, while each test gets its own hosts and
 * machine.
 */
#include "host/window/window_host.h"

#include "pc/machine.h"
#include "scoped_env.h"
#include "tests/support/fake_host.h"
#include "xvfb.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Started before the first test and stopped after the last; the fixture's members read it, so it
// has to exist before a fixture is built.
std::unique_ptr<Xvfb> server;

// The order of the members matters: the environment is set before the host is built, the terminal
// outlives the host that points to it, and the host outlives the machine that runs on it.
class WindowOnXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<Xvfb>();
        ASSERT_TRUE(server->start()) << "Xvfb did not start";
    }
    static void TearDownTestSuite() { server.reset(); }

    // Without a server the name leads nowhere, so a failed start cannot put test windows on the
    // user's own display.
    ScopedEnv display_{"DISPLAY", server ? server->display().c_str() : ":nowhere"};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
    FakeHost text{FakeHost::Time::Real};
    // The -1 stands where WaitWakesForTerminalInput passes a descriptor to watch; here there is
    // none.
    host::WindowHost host{&text, -1, {.title = "window test"}};
    pc::Machine m{host, config()};

    static pc::MachineConfig config() {
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        return cfg;
    }
};

// SDL copies the event into its queue, so the local may go. The modifiers travel in the event
// alone; SDL's own modifier state stays as it was.
void key_down(SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void text_input(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is left alone, so text that is too long is cut but
    // still terminated.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// The window ID stays 0, so the host has to act on the close without matching it to its window.
void window_closed() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

TEST_F(WindowOnXvfb, OpensAtTheFirstGraphicsModeAndStaysForTextMode) {
    // Handed over once the program waits with an empty buffer, which the first read below does.
    text.keys_on_wait = {pc::keys::kEnter};
    m.run([&](pc::Machine& m) {
        m.video.teletype('A');
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEnter);
        EXPECT_FALSE(host.window_open());
        int presents = text.presents;
        EXPECT_GE(presents, 1);

        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        // Queued before the read, because the terminal has no more keys to give and the read would
        // find nothing.
        key_down(SDLK_F10);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kF10);

        m.video.set_mode(0x03);
        key_down(SDLK_RETURN);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEnter);
        EXPECT_TRUE(host.window_open());
        // Unchanged since before the window opened: the return to text mode was drawn in the
        // window, not in the terminal.
        EXPECT_EQ(text.presents, presents);
    });
    EXPECT_FALSE(host.window_open());
    EXPECT_EQ(text.ended, 0);
}

TEST_F(WindowOnXvfb, WithoutATerminalTheWindowIsTheScreenFromTheStart) {
    host::WindowHost h(nullptr, -1, {.title = "window test"});
    pc::Machine pm(h, config());
    pm.run([&](pc::Machine& m) {
        m.video.teletype('A');
        m.idle();
        ASSERT_TRUE(h.window_open());
        // With no terminal host to ask, the window host has to keep the time itself.
        uint64_t t0 = h.now_us();
        m.idle();
        EXPECT_GT(h.now_us(), t0);
        key_down(SDLK_ESCAPE);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEsc);
        // The key that lets the last screen go.
        key_down(SDLK_SPACE);
    });
    EXPECT_FALSE(h.window_open());
}

// Started from a desktop, the program's last screen is all there is to see.
TEST_F(WindowOnXvfb, WithoutATerminalTheLastScreenStaysUntilAKeyOrClose) {
    for (bool close : {false, true}) {
        host::WindowHost h(nullptr, -1, {.title = "window test"});
        pc::Machine pm(h, config());
        // The main thread is held inside run until the last screen is let go, so the key or the
        // close must come from a second thread.
        std::thread user([close] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // A modifier alone lets nothing go.
            key_down(SDLK_LSHIFT, KMOD_LSHIFT);
            if (close) {
                window_closed();
            } else {
                key_down(SDLK_a);
            }
        });
        auto t0 = std::chrono::steady_clock::now();
        int code = pm.run([&](pc::Machine& m) {
            m.video.teletype('A');
            m.idle();
            // A failed ASSERT leaves only this lambda, so the join below is still reached.
            ASSERT_TRUE(h.window_open());
            m.dos.terminate(1);
        });
        user.join();
        // The program's exit code survives the wait for the key.
        EXPECT_EQ(code, 1);
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300)) << close;
        EXPECT_FALSE(h.window_open());
    }
}

// Nothing to read on it: the window goes with the program.
TEST_F(WindowOnXvfb, WithoutATerminalABlankLastTextScreenClosesAtOnce) {
    host::WindowHost h(nullptr, -1, {.title = "window test"});
    pc::Machine pm(h, config());
    std::mutex mu;
    std::condition_variable cv;
    bool ended = false, key_needed = false;
    // Should the window wait after all, a key ends the wait so that the
    // test reports it rather than hangs.
    std::thread user([&] {
        std::unique_lock lock(mu);
        // Gives up after 20 seconds. The flag and the key are set under the lock, so either the
        // end is seen first or the key is on record.
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return ended; })) {
            key_needed = true;
            key_down(SDLK_a);
        }
    });
    pm.run([&](pc::Machine& m) {
        m.video.teletype('A');
        m.idle();
        ASSERT_TRUE(h.window_open());
        m.video.set_mode(0x03); // cleared
        m.dos.terminate(0);
    });
    {
        // Changed under the lock, or the notification could fall between the other thread's check
        // and its sleep and be lost.
        std::lock_guard lock(mu);
        ended = true;
    }
    cv.notify_one();
    user.join();
    // Read without the lock, which is fine once the thread has been joined.
    EXPECT_FALSE(key_needed);
    EXPECT_FALSE(h.window_open());
}

TEST_F(WindowOnXvfb, FromATerminalTheLastTextScreenGoesToTheTerminal) {
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        m.video.set_mode(0x03);
        m.idle();
        // While the window is open the terminal gets no screen, not even in text mode; the single
        // present counted below comes at the end.
        EXPECT_EQ(text.presents, 0);
    });
    EXPECT_FALSE(host.window_open());
    EXPECT_EQ(text.presents, 1);
    EXPECT_EQ(text.ended, 0);
}

TEST_F(WindowOnXvfb, AltWithACharacterKeyIsItsScanCodeAlone) {
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        key_down(SDLK_x, KMOD_LALT);
        text_input("x"); // where the desktop sends it all the same
        key_down(SDLK_F10, KMOD_LSHIFT);
        text_input("y");
        // Had the text "x" come through as well, 0x2D78 would turn up before the F10 word.
        EXPECT_EQ(m.keyboard.read(), 0x2D00);
        EXPECT_EQ(m.keyboard.read(), 0x5D00);
        // Scan code 0x15 with the character 0x79: only the text belonging to the Alt key is
        // dropped, later text counts again.
        EXPECT_EQ(m.keyboard.read(), 0x1579);
    });
}

TEST_F(WindowOnXvfb, TheScreenStaysAwakeWhileAPictureShowsUnlessTheUserAllowsTheScreensaver) {
    // Unset again after "1": what the user said last time is not kept.
    const char* const cases[] = {nullptr, "1", nullptr};
    for (const char* allow : cases) {
        SCOPED_TRACE(allow ? allow : "unset");
        // Set before the host is built and put back at the end of each round.
        ScopedEnv user{"SDL_VIDEO_ALLOW_SCREENSAVER", allow};
        host::WindowHost h(nullptr, -1, {.title = "window test"});
        pc::Machine pm(h, config());
        pm.run([&](pc::Machine& m) {
            m.video.set_mode(0x13);
            m.idle();
            ASSERT_TRUE(h.window_open());
            EXPECT_EQ(SDL_IsScreenSaverEnabled(), allow != nullptr);
            window_closed(); // lets the last screen go
        });
    }
}

TEST_F(WindowOnXvfb, KeysFromTheWindow) {
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        // An o umlaut in UTF-8, read below as scan code 0x27 with code page 437's 0x94. Text and
        // key presses share one queue and must keep their order.
        text_input("\xC3\xB6");
        key_down(SDLK_LEFT);
        text_input(" ");
        EXPECT_EQ(m.keyboard.read(), 0x2794);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kLeft);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kSpace);

        // F11 is the window's: full screen, and the program never sees it.
        key_down(SDLK_F11);
        // F11 gives no word to read, so Home follows as a marker: once it has been read, the
        // switch before it has been handled too. End does the same for Alt+Enter.
        key_down(SDLK_HOME);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kHome);
        EXPECT_TRUE(host.fullscreen());
        key_down(SDLK_RETURN, KMOD_LALT);
        key_down(SDLK_END);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEnd);
        EXPECT_FALSE(host.fullscreen());

        // Ctrl-C is the PC's Ctrl-Break: the zero word in the buffer.
        key_down(SDLK_c, KMOD_LCTRL);
        EXPECT_EQ(m.keyboard.read(), 0x0000);
    });
}

TEST_F(WindowOnXvfb, TerminalKeysStillArrive) {
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        // Goes in through the terminal's poll, which the window host has to keep calling while its
        // window is open.
        text.typed = {pc::keys::kF1};
        EXPECT_EQ(m.keyboard.read(), pc::keys::kF1);
    });
}

TEST_F(WindowOnXvfb, WaitWakesForTerminalInput) {
    // A pipe plays the terminal's input: the host watches the read end and the test types into the
    // other.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    host::WindowHost h(&text, fds[0], {.title = "window test"});
    pc::Machine pm(h, config());
    pm.video.set_mode(0x13);
    // No program runs here, so the test calls present itself to get the window opened.
    h.present(pm);
    ASSERT_TRUE(h.window_open());
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    auto waited_ms = [&](uint64_t for_us) {
        auto t0 = std::chrono::steady_clock::now();
        h.wait(h.now_us() + for_us, false);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - t0)
            .count();
    };
    // Typed while the program waits.
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(write(fds[1], "x", 1), 1);
    });
    // The byte comes after about 100 ms and the deadline is 20 s away, so the wide limit tells a
    // wake from a timeout even on a slow machine.
    EXPECT_LT(waited_ms(20'000'000), 10'000);
    typist.join();
    // Typed before and not asked for: the program is not waiting for it.
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    // Both bytes are still unread in the pipe, yet the wait must run its course; 250 of 300 ms
    // leaves room for rounding.
    EXPECT_GE(waited_ms(300'000), 250);
    char two[2];
    // Empties the pipe, so that the waits below meet nothing but the hang-up.
    ASSERT_EQ(read(fds[0], two, 2), 2);
    // A terminal that hung up is no reason to wake.
    close(fds[1]);
    // A closed pipe stays readable for good, so a host that took it for input would return at once
    // each time; hence two waits.
    EXPECT_GE(waited_ms(300'000), 250);
    EXPECT_GE(waited_ms(300'000), 250);
    close(fds[0]);
}

TEST_F(WindowOnXvfb, ClosingTheWindowIsEscUntilTheProgramEnds) {
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x13);
        m.idle();
        ASSERT_TRUE(host.window_open());
        window_closed();
        // The first Esc ends, say, a pause; the ones after end the show.
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEsc);
        // One close event answers every further read with Esc, so a program that needs several to
        // leave still gets out.
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEsc);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEsc);
        // SDL numbers its windows from 1, so this finds the host's window, which must still exist
        // but be hidden until the program ends.
        SDL_Window* w = SDL_GetWindowFromID(1);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    });
    EXPECT_FALSE(host.window_open());
}

} // namespace
