#include "batch/runner.h"

#include "batch/expand.h"
#include "batch/messages.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_dirs.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "pc/vectors.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#if __has_include(<libintl.h>)
#include <libintl.h>
#endif

namespace batch {

namespace {
constexpr uint8_t kIntCtrlC = 0x23;
// On a host whose clock moves only while the program waits: the lines run
// before the interpreter gives the machine a tick, as reading a batch file
// from disk took its time, so that a loop with no program in it leaves the
// clock running and Ctrl-Break heard.
constexpr int kLinesPerTick = 64;
constexpr size_t kReadAhead = 4096;
// Batch files whose text is kept at once (a CALL chain's, mostly).
constexpr size_t kTextsKept = 8;
// CALLs inside CALLs: a batch file that calls itself ends here.
constexpr size_t kCallDepthMax = 32;
} // namespace

BatchRunner::BatchRunner(pc::Machine& m) : m_(m), own_psp_(m.dos.current_psp()) {
    // Taken with plain table access: a DOS call could act on a break typed
    // ahead before the handler stands.
    old_ctrl_c_ = m_.vectors.get(kIntCtrlC);
    ctrl_c_stub_ = m_.vectors.add_handler([this](pc::IntCall&) {
        // A program that left INT 23h as it found it ends; the question
        // comes when it has.
        if (m_.dos.current_psp() != own_psp_) m_.dos.terminate_by_break();
        throw Break{};
    });
    m_.vectors.set(kIntCtrlC, ctrl_c_stub_);
}

BatchRunner::~BatchRunner() {
    m_.vectors.set(kIntCtrlC, old_ctrl_c_);
    m_.vectors.remove_handler(ctrl_c_stub_);
}

int BatchRunner::run(std::vector<std::string> params) {
    if (params.empty()) return BATCH_EXIT_ERROR;
    std::string path = batch_file(params[0], true);
    if (path.empty()) {
        say(std::string(msg::kBatchMissing) + shown(params[0]));
        return BATCH_EXIT_ERROR;
    }
    frames_.push_back(frame_for(path, std::move(params)));
    try {
        run_until(0);
    } catch (const End& e) {
        return e.code;
    }
    return errorlevel_;
}

void BatchRunner::run_until(size_t depth) {
    while (frames_.size() > depth) {
        try {
            step();
        } catch (const Break&) {
            on_break();
        }
    }
}

void BatchRunner::pace() {
    if (m_.host().real_time()) {
        // The time the lines took has passed; its ticks come at the next
        // safe point. The screen is shown as each tick comes.
        if (m_.ticks() == shown_at_tick_) return;
        shown_at_tick_ = m_.ticks();
        m_.host().present(m_);
        return;
    }
    if (++lines_since_wait_ < kLinesPerTick) return;
    lines_since_wait_ = 0;
    m_.idle();
}

void BatchRunner::step() {
    pace();
    // The interpreter looks for a break before each line whatever BREAK
    // says, so a break noted while a program ran asks its question here.
    m_.dos.check_break_in_char_io();
    Frame& f = frames_.back();
    BatchLine line = read_line(f, f.offset);
    if (line.end) {
        frames_.pop_back();
        return;
    }
    f.offset = line.next;
    run_line(line.text);
}

BatchLine BatchRunner::read_line(const Frame& f, uint32_t offset) {
    BatchLine first;
    first.end = true;
    read_lines(f, offset, [&](const BatchLine& line) {
        first = line;
        return false;
    });
    return first;
}

bool BatchRunner::with_file(const Frame& f, const std::function<void(const BatchFile&)>& use) {
    std::string here = m_.files.current_dir(f.drive);
    m_.files.set_current_dir(f.drive, f.folder);
    auto h = m_.files.open(f.path, pc::dos_open::kRead);
    m_.files.set_current_dir(f.drive, here);
    if (!h.ok) {
        say(std::string(msg::kBatchMissing) + shown(f.path));
        return false;
    }
    auto from_file = [&](uint32_t at, uint8_t* buf, size_t n) -> size_t {
        if (!m_.files.seek(h.value, int32_t(at), pc::dos_seek::kStart).ok) return 0;
        auto r = m_.files.read(h.value, buf, uint16_t(n));
        return r.ok ? r.value : 0;
    };
    // Lines are short and a label is looked for line by line: the file is
    // read a piece ahead, for as long as it stays open.
    std::vector<uint8_t> ahead;
    uint32_t ahead_at = 0;
    auto read = [&](uint32_t at, uint8_t* buf, size_t n) -> size_t {
        if (n >= kReadAhead) return from_file(at, buf, n);
        if (at < ahead_at || at - ahead_at + n > ahead.size()) {
            ahead.resize(kReadAhead);
            ahead.resize(from_file(at, ahead.data(), kReadAhead));
            ahead_at = at;
        }
        size_t from = at - ahead_at;
        n = std::min(n, ahead.size() - std::min(from, ahead.size()));
        std::copy_n(ahead.begin() + long(from), n, buf);
        return n;
    };
    try {
        BatchFile file{read, kept_text(h.value, read)};
        if (file.text) file.read = batch_text_read(*file.text);
        use(file);
        m_.files.close(h.value);
    } catch (...) {
        // A break in the middle of the read: the line is read again.
        try {
            m_.files.close(h.value);
        } catch (...) {
        }
        throw;
    }
    return true;
}

std::shared_ptr<BatchText> BatchRunner::kept_text(uint16_t handle, const BatchRead& read) {
    auto stamp = m_.files.stamp(handle);
    if (!stamp) return nullptr;
    auto key = std::pair(stamp->device, stamp->inode);
    if (auto it = texts_.find(key); it != texts_.end()) {
        if (stamp->still(it->second->stamp)) return it->second;
        texts_.erase(it);
    }
    // Changed of late, it is read from the file until it has settled.
    if (!stamp->settled || stamp->size > BATCH_TEXT_MAX) return nullptr;
    auto text = std::make_shared<BatchText>(batch_text(read, *stamp));
    // Changed while it was read.
    if (text->bytes.size() != stamp->size) return nullptr;
    if (texts_.size() >= kTextsKept) texts_.clear();
    texts_[key] = text;
    return text;
}

void BatchRunner::read_lines(const Frame& f, uint32_t offset,
                             const std::function<bool(const BatchLine&)>& take) {
    with_file(f, [&](const BatchFile& file) {
        for (;;) {
            BatchLine line = batch_read_line(file.read, offset, f.utf8);
            if (line.end || !take(line)) break;
            offset = line.next;
        }
    });
}

std::vector<std::string> BatchRunner::params_of(const Frame& f) const {
    if (f.shift >= f.params.size()) return {};
    return {f.params.begin() + long(f.shift), f.params.end()};
}

void BatchRunner::run_line(const std::string& text) {
    // Labels are neither expanded nor echoed.
    size_t first = 0;
    while (first < text.size() && batch_is_delimiter(text[first])) ++first;
    if (first < text.size() && text[first] == ':') return;

    std::string expanded = batch_expand(text, params_of(frames_.back()), env_);
    BatchCommand c = batch_parse(expanded);
    if (echo_ && !c.quiet && c.verb != BatchVerb::Empty) {
        size_t from = expanded.find_first_not_of(" \t");
        say("");
        say(folder_text(m_.dos.current_disk_without_break()) + ">" +
            expanded.substr(from == std::string::npos ? 0 : from));
    }
    execute(c);
}

void BatchRunner::execute(const BatchCommand& c) {
    if (c.verb == BatchVerb::Empty) return;
    // DOS opens the files of a redirection before the command runs: the
    // file of > is there, empty, even when the command writes nothing.
    if (c.in) {
        auto h = m_.files.open(*c.in, pc::dos_open::kRead);
        if (!h.ok) {
            say(std::string(msg::kFileMissing) + shown(*c.in));
            return;
        }
        m_.files.close(h.value);
    }
    if (!c.out) return run_command(c);
    const std::string& path = c.out->path;
    pc::DosFiles::Result h{false, 0};
    if (c.out->append) {
        h = m_.files.open(path, pc::dos_open::kWrite);
        if (h.ok) m_.files.seek(h.value, 0, pc::dos_seek::kEnd);
    }
    if (!h.ok) h = m_.files.create(path);
    if (!h.ok) {
        say(std::string(msg::kCannotWrite) + shown(path));
        return;
    }
    std::optional<Output> outer = std::move(out_);
    out_ = Output{h.value, path};
    auto restore = [&] {
        out_ = std::move(outer);
        m_.files.close(h.value);
    };
    try {
        run_command(c);
    } catch (...) {
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    restore();
}

void BatchRunner::run_command(const BatchCommand& c) {
    switch (c.verb) {
    case BatchVerb::Empty:
        return;
    case BatchVerb::Bad:
        say(std::string(msg::kBadLine) + shown(c.word));
        return;
    case BatchVerb::SyntaxError:
        say(msg::kSyntax);
        return;
    case BatchVerb::Internal:
        if (c.help) return emit(std::string(c.internal->usage) + "\r\n");
        return (this->*c.internal->run)(c);
    case BatchVerb::Drive:
        return drive(c);
    case BatchVerb::Program:
        // The programs write to the screen, not to DOS's output.
        return program(c.word, c.arg, false);
    }
}

void BatchRunner::on_break() {
    if (ask_break()) throw End{BATCH_EXIT_BREAK};
}

bool BatchRunner::ask_break() {
    // The word Ctrl-Break left in the buffer is not the answer.
    while (auto k = m_.keyboard.peek()) {
        if (*k != 0) break;
        m_.keyboard.read();
    }
    say(msg::kBreakQuestion, false);
    for (;;) {
        uint16_t k = m_.keyboard.read();
        uint8_t ch = uint8_t(k);
        if (k == 0 || ch == 'j' || ch == 'J') {
            say("J");
            return true;
        }
        if (ch == 'n' || ch == 'N') {
            say("N");
            return false;
        }
    }
}

void BatchRunner::say(std::string_view text, bool line_break) {
    for (uint8_t ch : text) m_.video.teletype(ch);
    if (line_break) {
        m_.video.teletype('\r');
        m_.video.teletype('\n');
    }
}

std::string BatchRunner::shown(std::string_view name) {
    // Control bytes of a broken file would move the cursor or beep.
    std::string out(name);
    for (auto& c : out)
        if (uint8_t(c) < 0x20) c = '?';
    return out;
}

std::string BatchRunner::folder_text(int drive) const {
    return std::string(1, char('A' + drive)) + ":\\" + pc::dos_current_dir_text(m_, uint8_t(drive));
}

namespace {

// A line for the host's standard error, never the PC's screen: in the
// language of the host's messages, from the catalogue the program's main
// bound.
const char* host_text(const char* english) {
#if __has_include(<libintl.h>) && !defined(__EMSCRIPTEN__)
    return dgettext(TEXT_DOMAIN, english);
#else
    return english;
#endif
}

} // namespace

void BatchRunner::note_utf8(const Frame& f) {
    struct Noted {};
    if (!f.utf8 || m_.resident().find<Noted>()) return;
    m_.resident().emplace<Noted>();
    // A terminal in raw mode needs its CR; a log file does not.
    const char* end = isatty(STDERR_FILENO) ? "\r\n" : "\n";
    std::string name = pc::cp437_to_utf8(shown(f.params.empty() ? f.path : f.params[0]));
    std::fprintf(stderr,
                 host_text("stapel: %s is in UTF-8 and is read in code page 437 (characters "
                           "missing there as ?)%s"),
                 name.c_str(), end);
}

BatchRunner::Frame BatchRunner::frame_for(std::string path, std::vector<std::string> params) {
    Frame f;
    f.drive = m_.dos.current_disk_without_break();
    if (path.size() >= 2 && path[1] == ':') {
        f.drive = uint8_t(pc::cp437_upper_ascii_letters(path.substr(0, 1))[0]) - 'A';
    } else {
        path = std::string(1, char('A' + f.drive)) + ":" + path;
    }
    f.folder = m_.files.current_dir(f.drive);
    f.path = std::move(path);
    f.params = std::move(params);
    with_file(f, [&](const BatchFile& file) { f.utf8 = batch_is_utf8(file.read); });
    note_utf8(f);
    return f;
}

std::string BatchRunner::batch_file(std::string_view word, bool any_extension) const {
    std::string name(word);
    size_t slash = name.find_last_of("\\/:");
    size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) {
        name += ".BAT";
    } else if (!any_extension && pc::cp437_upper_ascii_letters(name.substr(dot)) != ".BAT") {
        return {};
    }
    auto a = m_.files.attributes(name);
    if (!a.ok || (a.value & pc::dos_attr::kDirectory)) return {};
    return name;
}

void BatchRunner::start(const std::string& path, std::vector<std::string> params, bool call) {
    Frame f = frame_for(path, std::move(params));
    if (!call) {
        // A batch file started without CALL takes the place of this one.
        frames_.back() = std::move(f);
        jumped_ = true;
        return;
    }
    if (frames_.size() >= kCallDepthMax) {
        say(std::string(msg::kCallsTooDeep) + shown(path));
        throw End{BATCH_EXIT_ERROR};
    }
    // The called file runs to its end before the line that called it goes on
    // (a FOR loop's next item, say).
    frames_.push_back(std::move(f));
    bool jumped = jumped_;
    run_until(frames_.size() - 1);
    jumped_ = jumped;
}

} // namespace batch
