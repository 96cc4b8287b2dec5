#include "host/window/window_host.h"

#include "host/picture_fit.h"
#include "host/screen_image.h"
#include "host/text_blank.h"
#include "host/window/display_fd.h"
#include "host/window/window_keys.h"
#include "host/window/x11_atom_prefetch.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>

namespace host {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Sets an environment variable the user left unset; true when it did.
bool set_startup_default(const char* name, const char* value) {
    return !std::getenv(name) && setenv(name, value, 0) == 0;
}

} // namespace

WindowHost::WindowHost(pc::Host* text, int text_input_fd, WindowOptions opts)
    : text_(text), text_fd_(text ? text_input_fd : -1), opts_(std::move(opts)) {
    // Without a terminal the window opens at the first present whatever the
    // mode: SDL's start, mostly waiting for the display server's answers,
    // runs meanwhile.
    if (!text_) open_failed_ = !begin_open();
}

WindowHost::~WindowHost() {
    close_window();
    if (user_locale_) freelocale(user_locale_);
}

bool WindowHost::display_configured() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

uint64_t WindowHost::now_us() {
    if (text_) return text_->now_us();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

void WindowHost::line_output(uint8_t ch, uint8_t attr) {
    if (text_ && !window_) text_->line_output(ch, attr);
}

void WindowHost::speaker(uint32_t hz) {
    if (text_) text_->speaker(hz);
}

void WindowHost::present(pc::Machine& m) {
    bool graphics = !m.video.is_text_mode();
    if (!window_ && !open_failed_ && (graphics || !text_)) {
        // The first picture is made while SDL may still be starting.
        watch_.forget();
        bool drawn = watch_.changed(m, now_us()) && render_screen(m, frame_);
        open_failed_ = !open_window();
        if (window_) {
            if (drawn) show_frame();
            // What waits for the X server, after the picture is up.
            SDL_SetWindowMinimumSize(window_, 160, 120);
            SDL_RaiseWindow(window_);
            if (keep_awake_) SDL_DisableScreenSaver();
            return;
        }
    }
    if (!window_) {
        if (text_) text_->present(m);
        return;
    }
    if (closing_ || !watch_.changed(m, now_us())) return;
    if (render_screen(m, frame_)) show_frame();
}

void WindowHost::wait(uint64_t deadline_us, bool keys_waiting) {
    if (window_ && closing_ && !keys_waiting && pending_.empty()) {
        // Closing the window is the user's Esc; a program that took it for
        // less (the slideshow's pause) gets another, one each 50 ms at most.
        uint64_t due = last_close_esc_us_ + kCloseEscGapUs;
        sleep_until(std::min(deadline_us, due));
        if (now_us() >= due) close_esc();
    } else if (window_) {
        sleep_until(text_ ? std::min(deadline_us, text_->input_deadline_us()) : deadline_us);
    } else if (text_) {
        text_->wait(deadline_us, keys_waiting);
    } else {
        sleep_until(deadline_us);
    }
}

void WindowHost::poll(pc::KeySink& sink) {
    // Programs reach a safe point at every service call; asking the display
    // server once a millisecond is plenty.
    auto now = std::chrono::steady_clock::now();
    if (now - last_pump_ >= std::chrono::milliseconds(1)) {
        last_pump_ = now;
        pump();
    }
    while (!pending_.empty()) {
        uint32_t k = pending_.front();
        pending_.pop_front();
        if (k == kCtrlBreak)
            sink.ctrl_break();
        else
            sink.key(static_cast<uint16_t>(k));
    }
    if (text_) text_->poll(sink);
}

void WindowHost::keys_asked(pc::KeySink& sink) {
    if (text_) text_->keys_asked(sink);
}

void WindowHost::program_ended(pc::Machine& m, int code) {
    bool shown = window_ != nullptr && !closing_;
    // A blank text screen has nothing left to read.
    const bool blank = m.video.is_text_mode() && text_blank_from(m.video.text_cells(), 0, 0);
    if (shown && !text_ && !blank) keep_last_screen(m);
    close_window();
    if (shown && text_ && m.video.is_text_mode()) text_->present(m);
    if (text_) text_->program_ended(m, code);
}

bool WindowHost::begin_open() {
    if (starter_.joinable()) return true;
    if (!display_configured()) return false;
    // The terminal host owns SIGINT and SIGTERM; SDL would turn them into a
    // quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Only the displays the environment names: SDL would otherwise go on to
    // drivers that draw into memory, where nobody sees the pictures, and
    // libwayland complains on standard error when it finds no compositor.
    std::string drivers = env_set("DISPLAY") ? "x11" : "";
    if (env_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // A picture changes every few seconds at most: SDL's own scaler and a
    // shared-memory image are quick enough, and no GL driver is loaded.
    // The environment still chooses otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Keeping the screen awake asks the X server and the session bus; it is
    // done once the first picture is up, unless the user allows the
    // screensaver.
    keep_awake_ = !SDL_GetHintBoolean(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, SDL_FALSE);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // What SDL would start with the video and needs no picture: the X input
    // method's table of compose sequences (parsing it takes longer than all
    // else SDL does; the programs take keys, not composed text), and a
    // session bus started for the screensaver inhibition when there is no
    // session bus, where no screensaver listens. Set here, on this thread,
    // and unset once SDL has started, so that what the program and anything
    // it runs see stays as it was.
    for (auto [name, value] : {std::pair{"XCOMPOSEFILE", "/dev/null"},
                               std::pair{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}})
        if (set_startup_default(name, value)) startup_env_.push_back(name);
    starter_ = std::thread([this] { start_window(); });
    // SDL sets the process's locale from the environment while it starts,
    // and back. Loading the user's locale here, meanwhile, and keeping it
    // for the window's life, spares SDL's thread reading its files.
    user_locale_ = newlocale(LC_ALL_MASK, "", locale_t(nullptr));
    return true;
}

void WindowHost::start_window() {
    x11_atom_prefetch_arm(true);
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    x11_atom_prefetch_arm(false);
    if (!started) return;
    sdl_started_ = true;
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    FitSize size = fit_default_window(usable.w, usable.h);
    started_window_ =
        SDL_CreateWindow(opts_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

void WindowHost::finish_start() {
    if (!starter_.joinable()) return;
    starter_.join();
    for (const char* name : startup_env_) unsetenv(name);
    startup_env_.clear();
    SDL_ResetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER); // ours, for the start only
    window_ = std::exchange(started_window_, nullptr);
}

bool WindowHost::open_window() {
    if (!begin_open()) return false;
    finish_start();
    if (!window_) {
        close_window();
        return false;
    }
    display_fd_ = display_fd(window_);
    shown_ = {};
    return true;
}

void WindowHost::close_window() {
    finish_start();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    display_fd_ = -1;
    if (sdl_started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Also lets SDL close its D-Bus connection, unless the app uses SDL
        // for more.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
    sdl_started_ = false;
}

void WindowHost::show_frame() {
    const pc::Frame& f = frame_;
    if (f.width <= 0 || f.height <= 0 || f.rgb.size() != size_t(f.width) * size_t(f.height)) return;
    if (f.width == shown_.width && f.height == shown_.height && f.rgb == shown_.rgb) return;
    // The next screen is rendered over the old picture's memory: a copy
    // would touch a megabyte of fresh pages first.
    std::swap(frame_, shown_);
    draw();
}

void WindowHost::draw() {
    // Straight into the window's own pixels, which are shared with the X
    // server: a renderer would copy the picture twice more on its way there.
    SDL_Surface* out = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!out) return;
    uint32_t black = SDL_MapRGB(out->format, 0, 0, 0);
    if (shown_.rgb.empty()) {
        SDL_FillRect(out, nullptr, black);
    } else {
        FitRect r = fit_picture(shown_.width, shown_.height, out->w, out->h);
        // The bars around the picture; the picture covers the rest.
        SDL_Rect bars[4] = {{0, 0, out->w, r.y},
                            {0, r.y + r.h, out->w, out->h - r.y - r.h},
                            {0, r.y, r.x, r.h},
                            {r.x + r.w, r.y, out->w - r.x - r.w, r.h}};
        SDL_FillRects(out, bars, 4, black);
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(shown_.rgb.data(), shown_.width, shown_.height, 32,
                                               shown_.width * 4, SDL_PIXELFORMAT_RGB888);
        if (picture) {
            SDL_Rect dst{r.x, r.y, r.w, r.h};
            SDL_BlitScaled(picture, nullptr, out, &dst);
            SDL_FreeSurface(picture);
        }
    }
    SDL_UpdateWindowSurface(window_);
}

void WindowHost::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager nobody gives the window its size back, and
    // SDL would go on drawing for the whole screen.
    if (!fullscreen_) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    draw();
}

int WindowHost::pump() {
    if (!window_) return 0;
    SDL_PumpEvents();
    SDL_Event e;
    int handled = 0;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        ++handled;
        switch (e.type) {
        case SDL_KEYDOWN: {
            WindowKey k = window_key(e.key.keysym.sym, e.key.keysym.mod);
            // Where the desktop still sends the character, it is not typed.
            drop_text_ = k.kind == WindowKey::Kind::Word && (e.key.keysym.mod & KMOD_ALT);
            if (k.kind == WindowKey::Kind::Word)
                pending_.push_back(k.word);
            else if (k.kind == WindowKey::Kind::CtrlBreak)
                pending_.push_back(kCtrlBreak);
            else if (k.kind == WindowKey::Kind::ToggleFullscreen && !e.key.repeat)
                toggle_fullscreen();
            break;
        }
        case SDL_TEXTINPUT:
            if (!drop_text_)
                for (uint16_t w : window_text_words(e.text.text)) pending_.push_back(w);
            drop_text_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                user_closed();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                draw();
            }
            break;
        case SDL_QUIT:
            user_closed();
            break;
        default:
            break;
        }
    }
    return handled;
}

void WindowHost::keep_last_screen(pc::Machine& m) {
    if (render_screen(m, frame_)) show_frame();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return;
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                // A modifier alone is no key yet.
                SDL_Keycode sym = e.key.keysym.sym;
                if (sym < SDLK_LCTRL || sym > SDLK_RGUI) return;
            }
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    draw();
            }
        }
        // Not in SDL's own wait: the events it hands out while it waits make
        // it send our window a wake-up on a second connection to the display,
        // which the server may take only after the window is gone, and the
        // client library ends the process for that error.
        if (display_fd_ < 0) {
            SDL_Delay(10);
            continue;
        }
        pollfd fd{display_fd_, POLLIN, 0};
        timespec ts{time_t(kLongestSleepUs / 1000000), long(kLongestSleepUs % 1000000) * 1000};
        if (::ppoll(&fd, 1, &ts, nullptr) < 0 && errno != EINTR) return;
    }
}

void WindowHost::user_closed() {
    if (closing_) return;
    closing_ = true;
    SDL_HideWindow(window_);
    close_esc();
}

void WindowHost::close_esc() {
    pending_.push_back(pc::keys::kEsc);
    last_close_esc_us_ = now_us();
}

void WindowHost::sleep_until(uint64_t deadline_us) {
    for (;;) {
        // Drawing talks to the display, and events that come meanwhile wait
        // in the client library's queue, where polling its socket does not
        // see them: pump until none is left.
        while (pump() > 0) {
        }
        if (!pending_.empty()) return;
        uint64_t now = now_us();
        if (now >= deadline_us) return;
        // The display is looked at every few seconds at least, in case an
        // event slipped past the socket after all.
        uint64_t left = std::min(deadline_us - now, kLongestSleepUs);
        if (!window_) {
            std::this_thread::sleep_for(std::chrono::microseconds(left));
            return;
        }
        // Terminal keys typed and not asked for are no reason to wake.
        int unread = 0;
        int watched_fd = text_fd_;
        if (text_fd_ >= 0 && ::ioctl(text_fd_, FIONREAD, &unread) == 0 && unread > 0)
            watched_fd = -1;
        pollfd fds[2] = {{display_fd_, POLLIN, 0}, {watched_fd, POLLIN, 0}};
        if (display_fd_ < 0) {
            // SDL waits on the display itself, in short steps when the
            // terminal is watched too.
            uint64_t step = std::min<uint64_t>(left, text_fd_ >= 0 ? 10'000 : 1'000'000);
            SDL_WaitEventTimeout(nullptr, int((step + 999) / 1000));
            if (watched_fd >= 0 && ::poll(&fds[1], 1, 0) > 0 && text_input(fds[1].revents)) return;
            continue;
        }
        int n = watched_fd >= 0 ? 2 : 1;
        timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
        if (::ppoll(fds, n, &ts, nullptr) < 0 && errno != EINTR) return;
        if (n == 2 && text_input(fds[1].revents)) return;
    }
}

bool WindowHost::text_input(short revents) {
    // A terminal that hung up stays readable; stop watching it.
    if (revents & (POLLHUP | POLLERR | POLLNVAL)) text_fd_ = -1;
    return text_fd_ >= 0 && (revents & POLLIN);
}

} // namespace host

#if defined(__SANITIZE_ADDRESS__)
// libdbus keeps an allocation when SDL finds no session bus; it is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
