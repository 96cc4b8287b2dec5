#pragma once
// The window host: a program's screen in an SDL2 window, for the graphics
// modes, with the terminal as the screen until a program first needs one.
//
// How an app builds it (the terminal host stays the PC's keyboard and clock
// and serves the screen until a graphics mode is set):
//
//     auto term = host::TerminalHost::open(&error);
//     host::WindowHost host(term.get(), term->input_fd(), {.title = "diaschau"});
//     pc::Machine m(host, cfg);
//     int code = m.run(diaschau_main);
//
// The descriptor lets a wait with the window open wake for terminal keys
// too; with -1 they wait until the wait ends (up to a second when the
// program waits for a key without a timer handler).
//
// With no terminal at all (started from a desktop), pass nullptr: the window
// then opens at the first present, whatever the mode, and this host keeps the
// clock itself. Without a display and without a terminal nothing can be
// shown; an app checks WindowHost::display_configured() before choosing that.
//
// The window opens when present() first sees a graphics mode and SDL finds a
// display (DISPLAY or WAYLAND_DISPLAY set, SDL_Init(SDL_INIT_VIDEO) works).
// Without a terminal SDL starts, and makes the window, on a thread of its own
// as soon as the host is made, while the program reads its files; the first
// present takes the window over and draws in it.
// From then on it shows every mode, text modes drawn with the CP437 font.
// Keys: BIOS key words; F11 or Alt+Enter toggle full screen; closing the
// window types Esc, and again at each wait until the program ends. Without a
// display everything stays on the terminal host, which shows the graphics
// modes as pictures of its own.
//
// When the program ends in a text mode with the window open, its last
// screen goes to the terminal, which keeps it; without a terminal the window
// stays open on the last screen until a key is pressed or it is closed, and
// closes at once where that screen is a blank text screen.
#include "host/screen_watch.h"
#include "pc/host.h"
#include "pc/vga.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <locale.h>
#include <string>
#include <thread>
#include <vector>

namespace host {

struct WindowOptions {
    std::string title; // window title, and the name in front of this host's messages
};

class WindowHost : public pc::Host {
  public:
    WindowHost(pc::Host* text, int text_input_fd, WindowOptions opts = {});
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    uint64_t now_us() override;
    bool real_time() const override { return !text_ || text_->real_time(); }
    void wait(uint64_t deadline_us, bool keys_waiting) override;
    void poll(pc::KeySink& sink) override;
    void keys_asked(pc::KeySink& sink) override;
    void present(pc::Machine& m) override;
    void line_output(uint8_t ch, uint8_t attr) override;
    void speaker(uint32_t hz) override;
    void program_ended(pc::Machine& m, int code) override;

    bool window_open() const { return window_ != nullptr; }
    bool fullscreen() const { return fullscreen_; }
    // DISPLAY or WAYLAND_DISPLAY names a display (it may still be unreachable).
    static bool display_configured();

  private:
    static constexpr uint32_t kCtrlBreak = 0x10000;
    static constexpr uint64_t kCloseEscGapUs = 50'000;
    static constexpr uint64_t kLongestSleepUs = 2'500'000;

    pc::Host* text_;
    int text_fd_;
    WindowOptions opts_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    bool open_failed_ = false;
    bool sdl_started_ = false; // set on starter_ while it runs

    // The start under way: what the starting thread leaves for the first
    // present, which joins it.
    std::thread starter_;
    SDL_Window* started_window_ = nullptr;
    std::vector<const char*> startup_env_; // variables set until SDL has started
    bool keep_awake_ = false;              // no screensaver while the window is open
    locale_t user_locale_ = nullptr;

    SDL_Window* window_ = nullptr;
    int display_fd_ = -1;
    bool fullscreen_ = false;
    int windowed_w_ = 0, windowed_h_ = 0;
    bool closing_ = false; // the user closed the window; Esc until the end
    uint64_t last_close_esc_us_ = 0;

    std::chrono::steady_clock::time_point last_pump_{};
    ScreenWatch watch_;
    pc::Frame frame_, shown_;
    std::deque<uint32_t> pending_; // key words, or kCtrlBreak

    bool open_window();
    // Sets SDL's hints and starts it and the window on starter_; false when
    // no display is configured.
    bool begin_open();
    // On starter_: SDL_InitSubSystem and SDL_CreateWindow. The program runs meanwhile; nothing else
    // sets the environment.
    void start_window();
    // Waits for starter_ and takes its window.
    void finish_start();
    void close_window();
    // Shows frame_, unless the window shows it already.
    void show_frame();
    void draw();
    void toggle_fullscreen();
    void user_closed();
    void close_esc();
    // Takes the window's events: keys into pending_, redraws, close; how
    // many there were.
    int pump();
    void sleep_until(uint64_t deadline_us);
    // Without a terminal: the last screen stays until a key or a close,
    // unless it is a blank text screen.
    void keep_last_screen(pc::Machine& m);
    bool drop_text_ = false; // the text that follows an Alt key, if any
    // Whether poll's answer for the terminal is input to hand over.
    bool text_input(short revents);
};

} // namespace host
