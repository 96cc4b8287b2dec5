/*
 * Runs small programs on a WindowHost that has no display to open a window on and checks that
 * graphics modes are then shown by the FakeHost it wraps. The fake supplies the keys, and its
 * records of lines, presents and end code show what reached the terminal side. Stderr is captured
 * around the runs, since falling back must not print anything.
 */
#include "host/window/window_host.h"

#include "pc/machine.h"
#include "scoped_env.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace {

pc::MachineConfig config() {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    return cfg;
}

// Members are built in the order they are declared, so the two variables must stay above the host
// and the machine: the environment is then already changed when those are constructed.
class NoDisplay : public ::testing::Test {
  protected:
    ScopedEnv display_{"DISPLAY", nullptr};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", ""};
    FakeHost text{FakeHost::Time::Real};
    host::WindowHost host{&text, -1, {.title = "diaschau"}};
    pc::Machine m{host, config()};
};

TEST_F(NoDisplay, GraphicsGoToTheTerminalHost) {
    text.keys_on_wait = {pc::keys::kEsc, pc::keys::kF10};
    testing::internal::CaptureStderr();
    int code = m.run([&](pc::Machine& m) {
        m.video.teletype('A');
        EXPECT_EQ(m.keyboard.read(), pc::keys::kEsc);
        m.video.set_mode(0x13);
        EXPECT_EQ(m.keyboard.read(), pc::keys::kF10);
        EXPECT_FALSE(host.window_open());
        m.video.set_mode(0x03);
        // Reading the capture ends it, so a new one starts for what is printed while the program
        // ends.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        testing::internal::CaptureStderr();
        m.dos.terminate(3);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(text.lines, "A");
    EXPECT_GE(text.presents, 3);
    EXPECT_EQ(text.ended, 3);
}

TEST_F(NoDisplay, TextModeProgramsSayNothing) {
    text.keys_on_wait = {pc::keys::kEnter};
    testing::internal::CaptureStderr();
    m.run([](pc::Machine& m) {
        m.video.set_mode(0x03);
        m.keyboard.read();
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(text.ended, 0);
}

TEST(UnreachableDisplay, GraphicsGoToTheTerminalHost) {
    ScopedEnv display{"DISPLAY", ":97531"};
    ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv driver{"SDL_VIDEODRIVER", nullptr};
    FakeHost text{FakeHost::Time::Real};
    text.keys_on_wait = {pc::keys::kEsc};
    host::WindowHost host{&text, -1, {.title = "diaschau"}};
    pc::Machine m{host, config()};
    testing::internal::CaptureStderr();
    m.run([&](pc::Machine& m) {
        m.video.set_mode(0x12);
        // Taken after the mode change, so the later growth must come from the keyboard read.
        int before = text.presents;
        m.keyboard.read();
        EXPECT_FALSE(host.window_open());
        EXPECT_GT(text.presents, before);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
