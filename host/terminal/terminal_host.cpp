#include "host/terminal/terminal_host.h"

#include "host/cp437.h"
#include "host/terminal/key_decoder.h"
#include "pc/machine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace host {

namespace {

// Input is looked at no more often than this between waits: programs call
// into the PC in tight loops.
constexpr uint64_t kReadIntervalUs = 1000;
constexpr size_t kFlushAt = 4096;

} // namespace

std::unique_ptr<TerminalHost> TerminalHost::open(std::string* error) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::string("/dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    const TermCaps caps = term_caps_from_process();
    if (!caps.addressable) {
        ::close(fd);
        if (error) {
            const char* term = std::getenv("TERM");
            *error = term && *term ? "TERM=" + std::string(term) + " cannot place its cursor"
                                   : std::string("TERM is not set");
        }
        return nullptr;
    }
    return attach(fd, caps, error);
}

std::unique_ptr<TerminalHost> TerminalHost::attach(int fd, const TermCaps& caps,
                                                   std::string* error) {
    auto tty = RawTerminal::take(fd, error);
    if (!tty) return nullptr;
    return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(tty), caps));
}

TerminalHost::TerminalHost(std::unique_ptr<RawTerminal> tty, const TermCaps& caps)
    : tty_(std::move(tty)), caps_(caps), start_(std::chrono::steady_clock::now()), shown_(80, 25),
      writer_(caps, 80) {
    tty_->set_farewell(farewell());
}

TerminalHost::~TerminalHost() {
    flush();
    tty_->give_back();
}

uint64_t TerminalHost::now_us() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
}

void TerminalHost::wait(uint64_t deadline_us, bool keys_waiting) {
    (void)keys_waiting;
    flush();
    uint64_t until = deadline_us;
    if (waiting_since_) until = std::min(until, *waiting_since_ + uint64_t(kLoneEscMs) * 1000);
    uint64_t now = now_us();
    if (until <= now) return;
    uint64_t left = until - now;
    if (gone_) {
        std::this_thread::sleep_for(std::chrono::microseconds(left));
        return;
    }
    timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
    pollfd p{tty_->fd(), POLLIN, 0};
    if (::ppoll(&p, 1, &ts, nullptr) > 0) input_ready_ = true;
}

void TerminalHost::read_input(uint64_t now) {
    if (gone_ || (!input_ready_ && now - last_read_us_ < kReadIntervalUs)) return;
    last_read_us_ = now;
    input_ready_ = false;
    for (int round = 0; round < 4; ++round) {
        pollfd p{tty_->fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if (p.revents & POLLIN) {
            char buf[4096];
            ssize_t n = ::read(tty_->fd(), buf, sizeof buf);
            if (n > 0) {
                in_.append(buf, size_t(n));
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        }
        hang_up();
        return;
    }
}

void TerminalHost::hang_up() {
    gone_ = true;
    tty_->give_back();
    // The terminal has gone away: end as a hangup ends a program, unless
    // whoever started us asked for hangups to be ignored.
    ::raise(SIGHUP);
}

void TerminalHost::poll(pc::KeySink& sink) {
    uint64_t now = now_us();
    read_input(now);
    bool head_expired = waiting_since_ && now - *waiting_since_ >= uint64_t(kLoneEscMs) * 1000;
    size_t pos = 0;
    while (pos < in_.size()) {
        KeyDecode d = decode_key(std::string_view(in_).substr(pos), !(pos == 0 && head_expired));
        if (d.kind == KeyDecode::Kind::NeedMore) break;
        pos += d.length;
        if (d.kind == KeyDecode::Kind::Key) sink.key(d.word);
        if (d.kind == KeyDecode::Kind::Break) sink.ctrl_break();
    }
    if (pos > 0) {
        in_.erase(0, pos);
        waiting_since_.reset();
    }
    if (!in_.empty() && !waiting_since_) waiting_since_ = now;
}

void TerminalHost::clear_terminal() {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
    shown_.forget();
    writer_.forget();
}

void TerminalHost::present(pc::Machine& m) {
    if (!m.video.screen_taken()) {
        flush();
        return;
    }
    bool resized = tty_->take_repaint();
    if (!screen_mode_ || resized) {
        screen_mode_ = true;
        room_ = tty_->size();
        clear_terminal();
    }
    // A graphics mode cannot be shown here; the text screen comes back with
    // the next text mode.
    if (m.video.is_text_mode()) {
        bool mono = m.video.is_mono();
        auto cells = m.video.text_cells();
        auto runs = shown_.update(cells, room_.cols, room_.rows);
        writer_.draw(out_, cells, runs, mono);
        pc::CursorInfo c = m.video.get_cursor(m.video.active_page());
        pc_cursor_ = term_cursor(c.col, c.row, c.start, c.end, mono);
        writer_.cursor(out_, pc_cursor_, room_.cols, room_.rows);
    }
    flush();
}

void TerminalHost::line_output(uint8_t ch, uint8_t attr) {
    if (screen_mode_) return;
    switch (ch) {
    case '\r':
        out_ += '\r';
        line_col_ = 0;
        break;
    case '\n':
        out_ += '\n';
        break;
    case '\b':
        out_ += '\b';
        if (line_col_ > 0) --line_col_;
        break;
    case '\a':
        out_ += '\a';
        flush();
        break;
    default:
        if (attr != line_attr_) {
            // The PC's grey on black is the terminal's own colours here.
            if (attr == 7) {
                out_ += "\x1b[0m";
            } else {
                append_sgr(out_, attr, caps_, false);
            }
            line_attr_ = attr;
        }
        append_line_char(out_, ch, caps_);
        // The PC's line is 80 wide, whatever the terminal's width.
        if (++line_col_ == pc::Video::kCols) {
            out_ += "\r\n";
            line_col_ = 0;
        }
    }
    if (out_.size() >= kFlushAt) flush();
}

void TerminalHost::speaker(uint32_t hz) {
    if (hz && !speaker_hz_) {
        out_ += '\a';
        flush();
    }
    speaker_hz_ = hz;
}

void TerminalHost::program_ended(pc::Machine& m, int code) {
    (void)m, (void)code;
    flush();
}

void TerminalHost::flush() {
    if (!out_.empty()) {
        if (!gone_ && !tty_->write_all(out_)) gone_ = true;
        out_.clear();
    }
    tty_->set_farewell(farewell());
}

std::string TerminalHost::farewell() const {
    // CAN first ends an escape sequence that a signal may have cut short.
    std::string f = "\x18\x1b[0m";
    if (!caps_.utf8) f += caps_.rmacs;
    if (writer_.shape_changed()) append_cursor_shape(f, caps_, nullptr);
    f += "\x1b[?25h";
    // The shell goes on where the PC left its cursor, on a line of its own as
    // after a DOS program.
    if (screen_mode_) {
        int row = std::min(pc_cursor_.row, room_.rows - 1);
        int col = std::min(pc_cursor_.col, room_.cols - 1);
        f += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
        if (col != 0) f += "\r\n";
    } else if (line_col_ != 0) {
        f += "\r\n";
    }
    return f;
}

std::unique_ptr<TerminalHost> open_terminal_or_explain(std::string_view program) {
    std::string error;
    auto host = TerminalHost::open(&error);
    if (!host) std::cerr << program << ": needs a terminal (" << error << ")\n";
    return host;
}

} // namespace host
