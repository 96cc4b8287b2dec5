#include "host/terminal/terminal_host.h"

#include "host/i18n.h"
#include "host/terminal/colour_proof.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/term_limits.h"
#include "host/text_blank.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/video.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace host {

namespace {

constexpr size_t kFlushAt = 4096;
constexpr int kCols = pc::Video::kCols, kRows = pc::Video::kRows;
// How long a terminal asked to grow has to answer before the notice shows.
constexpr int kGrowAnswerMs = 100;

bool too_small(TermSize s) {
    return s.cols < kCols || s.rows < kRows;
}

} // namespace

std::unique_ptr<TerminalHost> TerminalHost::open(std::string* error) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = std::string("/dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    const TermEnv env = term_env_from_process();
    const TermCaps caps = term_caps(terminfo_caps(env.term), env);
    if (!caps.addressable) {
        ::close(fd);
        if (error) {
            const char* term = std::getenv("TERM");
            char text[256];
            if (term && *term)
                std::snprintf(text, sizeof text, _("TERM=%s cannot place its cursor"), term);
            *error = term && *term ? text : _("TERM is not set");
        }
        return nullptr;
    }
    auto host = attach(fd, caps, error);
    if (host && colour_proof_wanted(caps.caps, env)) host->colours_due_ = env;
    return host;
}

std::unique_ptr<TerminalHost> TerminalHost::attach(int fd, const TermCaps& caps,
                                                   std::string* error) {
    auto tty = RawTerminal::take(fd, error);
    if (!tty) return nullptr;
    return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(tty), caps));
}

TerminalHost::TerminalHost(std::unique_ptr<RawTerminal> tty, const TermCaps& caps)
    : tty_(std::move(tty)), caps_(caps), start_(std::chrono::steady_clock::now()),
      shown_(kCols, kRows), writer_(caps, kCols) {
    tty_->set_farewell(farewell());
}

TerminalHost::~TerminalHost() {
    flush();
    tty_->give_back();
}

uint64_t TerminalHost::now_us() {
    auto real = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start_);
    return uint64_t(real.count()) - held_us_;
}

uint64_t TerminalHost::input_deadline_us() const {
    return waiting_since_ ? *waiting_since_ + uint64_t(kLoneEscMs) * 1000 : pc::Machine::kNever;
}

void TerminalHost::wait(uint64_t deadline_us, bool keys_waiting) {
    (void)keys_waiting;
    flush();
    const bool asked = std::exchange(asked_in_vain_, false);
    if (asked && !gone_ && tty_->unread() > 0) return;
    uint64_t until = std::min(deadline_us, input_deadline_us());
    uint64_t now = now_us();
    if (until <= now) return;
    // A program that waits for a key alone gives no deadline; a wait of a
    // day is as good as for ever, and keeps the timeout in range.
    uint64_t left = std::min<uint64_t>(until - now, 86'400'000'000);
    if (gone_) {
        std::this_thread::sleep_for(std::chrono::microseconds(left));
        return;
    }
    // Keys typed and not asked for stay where they are: with some unread,
    // the program is not waiting for them.
    pollfd p[2] = {{tty_->wake_fd(), POLLIN, 0}, {tty_->fd(), POLLIN, 0}};
    int n = tty_->unread() == 0 ? 2 : 1;
    timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
    if (::ppoll(p, nfds_t(n), &ts, nullptr) <= 0) return;
    if (p[0].revents) tty_->drain_wake();
    if (n == 2 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) hang_up();
}

bool TerminalHost::read_byte() {
    if (gone_) return false;
    pollfd p{tty_->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & POLLIN) {
        char b;
        ssize_t n = ::read(tty_->fd(), &b, 1);
        if (n == 1) {
            in_ += b;
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    }
    hang_up();
    return false;
}

std::optional<KeyDecode> TerminalHost::next_key() {
    // A byte at a time: what follows the key stays in the terminal.
    for (;;) {
        if (!in_.empty()) {
            if (take_late_answer()) continue;
            bool expired =
                waiting_since_ && now_us() - *waiting_since_ >= uint64_t(kLoneEscMs) * 1000;
            KeyDecode d = decode_key(in_, !expired);
            if (d.kind != KeyDecode::Kind::NeedMore) {
                in_.erase(0, d.length);
                waiting_since_.reset();
                if (d.kind == KeyDecode::Kind::Skip) continue;
                return d;
            }
        }
        if (!read_byte()) {
            if (!in_.empty() && !waiting_since_) waiting_since_ = now_us();
            return std::nullopt;
        }
    }
}

bool TerminalHost::take_late_answer() {
    PictureReplies late;
    const size_t n = take_picture_reply(in_, late);
    if (n == 0 || n == std::string::npos) return false;
    in_.erase(0, n);
    waiting_since_.reset();
    if (picture_) {
        if (picture_->answered_late(late)) repaint();
    } else if (replies_) {
        replies_->answers.add(late.answers);
    }
    return true;
}

void TerminalHost::hang_up() {
    gone_ = true;
    tty_->give_back();
    // The terminal has gone away: end as a hangup ends a program, unless
    // whoever started us asked for hangups to be ignored.
    ::raise(SIGHUP);
}

void TerminalHost::poll(pc::KeySink& sink) {
    breaks_ += tty_->take_breaks();
    for (; breaks_ > 0; --breaks_) {
        in_.clear();
        waiting_since_.reset();
        sink.ctrl_break();
    }
}

void TerminalHost::keys_asked(pc::KeySink& sink) {
    if (!tty_->taken()) tty_->take_again();
    auto d = next_key();
    asked_in_vain_ = !d;
    if (!d) return;
    if (d->kind == KeyDecode::Kind::Key) {
        sink.key(d->word);
    } else if (d->kind == KeyDecode::Kind::Break) {
        // Ctrl-C as a byte, from a terminal that is not ours to signal.
        tty_->note_break();
        sink.ctrl_break();
    }
}

std::string TerminalHost::too_small_notice(TermSize room) {
    char text[160];
    std::snprintf(text, sizeof text,
                  _("Please enlarge the terminal to %dx%d (now %dx%d). Any key: go on anyway"),
                  int(kCols), int(kRows), int(room.cols), int(room.rows));
    return text;
}

void TerminalHost::ask_to_grow() {
    grow_asked_ = true;
    before_grow_ = place_.room;
    asked_ = {std::max(place_.room.cols, kCols), std::max(place_.room.rows, kRows)};
    append_resize_request(out_, asked_.cols, asked_.rows);
    flush();
    pollfd p{tty_->wake_fd(), POLLIN, 0};
    if (::poll(&p, 1, kGrowAnswerMs) > 0) tty_->drain_wake();
    tty_->take_repaint();
    place_.room = sane_term_size(tty_->size());
}

void TerminalHost::hold() {
    auto show_notice = [&] {
        // Cut to the terminal's width, by characters: the notice is UTF-8.
        std::string notice = too_small_notice(place_.room);
        size_t bytes = 0;
        for (int shown = 0; bytes < notice.size() && shown < place_.room.cols; ++shown) {
            pc::Utf8Char c = pc::utf8_decode(std::string_view(notice).substr(bytes));
            bytes += std::max<size_t>(c.length, 1);
        }
        append_reset(out_);
        append_erase(out_);
        out_ += notice.substr(0, bytes);
        flush();
    };
    show_notice();
    while (!gone_) {
        pollfd p[2] = {{tty_->wake_fd(), POLLIN, 0}, {tty_->fd(), POLLIN, 0}};
        int timeout = in_.empty() ? -1 : kLoneEscMs;
        int n = ::poll(p, 2, timeout);
        if (p[0].revents) tty_->drain_wake();
        if (tty_->take_repaint()) {
            place_.room = sane_term_size(tty_->size());
            if (!too_small(place_.room)) break;
            show_notice();
        }
        breaks_ += tty_->take_breaks();
        if (breaks_ > 0) {
            anyway_ = true;
            break;
        }
        if (n > 0 || !in_.empty()) {
            if (next_key()) {
                anyway_ = true;
                break;
            }
        }
    }
}

void TerminalHost::lay_out(bool graphics) {
    screen_mode_ = true;
    repaint_due_ = false;
    place_.room = sane_term_size(tty_->size());
    // A picture fits whatever room there is; the text screen needs 80x25.
    if (too_small(place_.room) && !graphics) {
        // The PC stands still meanwhile: nothing of it runs here, and the
        // time spent is taken out of its clock.
        auto held_from = std::chrono::steady_clock::now();
        if (!grow_asked_) ask_to_grow();
        if (too_small(place_.room) && !anyway_) hold();
        held_us_ += uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - held_from)
                                 .count());
    } else if (!too_small(place_.room)) {
        anyway_ = false;
    }
    const TermSize room = place_.room;
    place_.col = room.cols >= kCols ? (room.cols - kCols) / 2 : 0;
    place_.row = room.rows >= kRows ? (room.rows - kRows) / 2 : 0;
    place_.cols = std::min(kCols, room.cols);
    place_.rows = std::min(kRows, room.rows);
    append_clear(out_, caps_);
    shown_.forget();
    writer_.forget();
    writer_.set_origin(place_.col, place_.row);
}

void TerminalHost::present(pc::Machine& m) {
    if (!m.video.screen_taken()) {
        flush();
        return;
    }
    if (!tty_->taken()) tty_->take_again();
    if (tty_->take_repaint()) repaint_due_ = true;
    // Stopped, the terminal got its old size back: ask again.
    if (tty_->take_resumed()) grow_asked_ = false;
    const bool graphics = !m.video.is_text_mode();
    // Between a picture and the text screen the terminal is cleared.
    if (graphics != picture_shown_) repaint();
    if (picture_shown_ && !graphics) {
        picture_->leave(out_);
        picture_shown_ = false;
    }
    if (colours_due_) raise_colours();
    const bool laid_out = !screen_mode_ || repaint_due_;
    if (laid_out) lay_out(graphics);
    if (graphics) {
        present_picture(m, laid_out);
    } else {
        bool mono = m.video.is_mono();
        auto cells = m.video.text_cells();
        auto runs = shown_.update(cells, place_.cols, place_.rows);
        writer_.draw(out_, cells, runs, mono);
        pc::CursorInfo c = m.video.get_cursor(m.video.active_page());
        pc_cursor_ = term_cursor(c.col, c.row, c.start, c.end, mono);
        writer_.cursor(out_, pc_cursor_, place_.cols, place_.rows);
        shell_row_ = shell_row(cells, c);
    }
    flush();
}

int TerminalHost::shell_row(std::span<const uint8_t> cells, const pc::CursorInfo& c) {
    const int row = std::min<int>(c.row, kRows);
    if (c.col == 0 && text_blank_from(cells, 0, row)) return row;
    if (text_blank_from(cells, 0, row + 1)) return row + 1;
    return kRows;
}

void TerminalHost::raise_colours() {
    flush();
    replies_ = host::raise_colours(tty_->fd(), caps_, *colours_due_, in_);
    colours_due_.reset();
    writer_ = ScreenWriter(caps_, kCols);
}

void TerminalHost::present_picture(pc::Machine& m, bool laid_out) {
    if (!picture_) {
        flush();
        picture_ = std::make_unique<TerminalPicture>(tty_->fd(), in_, caps_,
                                                     replies_ ? &*replies_ : nullptr);
    }
    picture_->present(m, now_us(), out_, place_.room, laid_out);
    picture_shown_ = true;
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
                append_reset(out_);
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
    // Now, so that what is written after the program (closing lines, the
    // shell's prompt) comes below its last screen.
    tty_->give_back();
    // A program run after this one starts as at the DOS prompt: its text
    // goes out as lines from where the cursor was left.
    screen_mode_ = false;
    grow_asked_ = anyway_ = false;
    line_attr_ = 7;
    line_col_ = 0;
    flush();
}

void TerminalHost::flush() {
    if (!out_.empty()) {
        // Given back at the end of a program, or at a stop: taken again by
        // whatever comes next (in the background, that stops the job).
        if (!tty_->taken()) tty_->take_again();
        if (!gone_ && !tty_->write_all(out_)) gone_ = true;
        out_.clear();
    }
    tty_->set_farewell(farewell());
}

std::string TerminalHost::farewell() const {
    // CAN first ends an escape sequence that a signal may have cut short.
    std::string f;
    append_cancel(f);
    append_reset(f);
    f += caps_.string(Cap::AcsOff);
    if (writer_.shape_changed()) append_cursor_shape(f, caps_, nullptr);
    append_cursor_visible(f, true);
    // Ended on a picture: the shell starts afresh on a clear screen.
    if (picture_shown_) {
        f += picture_->remover();
        append_erase(f);
    } else if (screen_mode_) {
        // The shell goes on as DOS's prompt did, never over what the screen
        // shows.
        int below = place_.row + std::min(shell_row_, place_.rows);
        if (below < place_.room.rows) {
            append_move_to(f, 0, below, caps_);
        } else {
            append_move_to(f, 0, place_.room.rows - 1, caps_);
            f += "\r\n";
        }
    } else if (line_col_ != 0) {
        f += "\r\n";
    }
    // The size the terminal had before it was asked to grow, if it did.
    if (grow_asked_ && place_.room == asked_ && !(before_grow_ == asked_))
        append_resize_request(f, before_grow_.cols, before_grow_.rows);
    return f;
}

std::unique_ptr<TerminalHost> open_terminal_or_explain(std::string_view program) {
    std::string error;
    auto host = TerminalHost::open(&error);
    if (!host)
        std::fprintf(stderr, _("%.*s: needs a terminal (%s)\n"), int(program.size()),
                     program.data(), error.c_str());
    return host;
}

} // namespace host
