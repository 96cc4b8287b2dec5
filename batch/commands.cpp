// The batch interpreter's internal commands.
#include "batch/file_text.h"
#include "batch/messages.h"
#include "batch/runner.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_dirs.h"
#include "pc/dos_files.h"
#include "pc/keyboard.h"
#include "pc/programs.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <algorithm>
#include <cstdlib>

namespace batch {

namespace {

bool has_wildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// IF EXIST and TYPE look for files; a folder is none.
bool is_file(pc::Machine& m, std::string_view name) {
    auto a = m.files.attributes(name);
    return a.ok && !(a.value & pc::dos_attr::kDirectory);
}

} // namespace

std::span<const BatchInternal> batch_internals() {
    using R = BatchRunner;
    using S = BatchSyntax;
    // The handlers are member pointers, so one table serves whichever runner calls them. A handler
    // relies on the fields its syntax fills, so the two columns have to be changed together. CD
    // and CHDIR share a handler and differ in the usage text.
    static constexpr BatchInternal kTable[] = {
        {"ECHO", S::Text, &R::echo, "ECHO [ON | OFF]   ECHO [Meldung]   ECHO."},
        {"REM", S::Remark, &R::rem, "REM [Kommentar]"},
        {"GOTO", S::Label, &R::go_to, "GOTO Marke"},
        {"IF", S::Condition, &R::if_command,
         "IF [NOT] ERRORLEVEL Zahl Befehl   IF [NOT] Text1==Text2 Befehl   "
         "IF [NOT] EXIST Datei Befehl"},
        {"FOR", S::Loop, &R::for_command, "FOR %Variable IN (Satz) DO Befehl [Parameter]"},
        {"SHIFT", S::Words, &R::shift, "SHIFT"},
        {"SET", S::Assignment, &R::set, "SET [Variable=[Zeichenfolge]]"},
        {"CALL", S::Words, &R::call, "CALL [Laufwerk:][Pfad]Dateiname [Parameter]"},
        {"PAUSE", S::Words, &R::pause, "PAUSE"},
        {"CLS", S::Words, &R::cls, "CLS"},
        {"CD", S::Folder, &R::cd, "CD [Laufwerk:][Pfad]   CD[..]"},
        {"CHDIR", S::Folder, &R::cd, "CHDIR [Laufwerk:][Pfad]   CHDIR[..]"},
        {"TYPE", S::Words, &R::type, "TYPE [Laufwerk:][Pfad]Dateiname"},
        {"EXIT", S::Words, &R::exit, "EXIT [Zahl]"},
    };
    return kTable;
}

const BatchInternal* batch_internal(std::string_view name) {
    for (const auto& in : batch_internals())
        if (in.name == name) return &in;
    return nullptr;
}

// Command output takes this way: to the screen byte by byte, or to the file when a redirection is
// open in out_.
void BatchRunner::emit(std::string_view bytes) {
    if (!out_) {
        for (uint8_t ch : bytes) m_.video.teletype(ch);
        return;
    }
    // The count of a DOS write has 16 bits, so longer text is split: 70000 bytes go out as 32768,
    // 32768 and 4464.
    constexpr size_t kPiece = 0x8000;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        size_t n = std::min(kPiece, bytes.size() - at);
        auto w = m_.files.write(out_->handle, reinterpret_cast<const uint8_t*>(bytes.data() + at),
                                uint16_t(n));
        // A write can succeed and still take fewer bytes, as on a full disk. Either case gives one
        // message and drops the rest.
        if (!w.ok || w.value != n) {
            say(std::string(msg::kCannotWrite) + shown(out_->path));
            return;
        }
    }
}

// With echo_dot set, ON and OFF are ordinary text and an empty message prints an empty line;
// without it they switch echo_, and no word at all shows its state.
void BatchRunner::echo(const BatchCommand& c) {
    std::string_view word = batch_trim(c.arg);
    if (!c.echo_dot) {
        std::string upper = pc::cp437_upper_ascii_letters(word);
        if (upper == "ON" || upper == "OFF") {
            echo_ = upper == "ON";
            return;
        }
        if (word.empty()) {
            emit(std::string(echo_ ? msg::kEchoOn : msg::kEchoOff) + "\r\n");
            return;
        }
    }
    // The untrimmed argument is printed, so spaces around the message stay.
    emit(c.arg + "\r\n");
}

void BatchRunner::rem(const BatchCommand&) {}

void BatchRunner::shift(const BatchCommand&) {
    // The count belongs to the current frame, so other batch files on the stack keep theirs.
    ++frames_.back().shift;
}

// The search runs from the start of the file, wherever the GOTO stands, so the first of several
// equal labels wins. An empty label skips the search and ends as a missing one.
void BatchRunner::go_to(const BatchCommand& c) {
    std::string label = batch_label(c.arg);
    Frame& f = frames_.back();
    std::optional<uint32_t> to;
    auto find = [&](const BatchFile& file) {
        // A file kept in memory answers from its label table; otherwise the lines are read one
        // after another from offset 0.
        if (file.text) {
            to = batch_text_label(*file.text, label, f.utf8);
            return;
        }
        for (uint32_t at = 0;;) {
            BatchLine line = batch_read_line(file.read, at, f.utf8);
            if (line.end) return;
            if (batch_line_label(line) == label) {
                to = line.next;
                return;
            }
            at = line.next;
        }
    };
    // A break while the label is looked for asks; on N the GOTO goes on.
    while (!label.empty()) {
        try {
            with_file(f, find);
            break;
        } catch (const Break&) {
            // When this returns, the loop starts the search again; to leave the GOTO it has to
            // throw.
            on_break();
        }
    }
    if (to) {
        // Reading goes on at the line after the label. jumped_ tells a FOR around this command to
        // stop.
        f.offset = *to;
        jumped_ = true;
        return;
    }
    // DOS ends the batch processing when the label is not there.
    say(std::string(msg::kLabelMissing) + shown(label));
    throw End{BATCH_EXIT_ERROR};
}

// The command runs when the result and NOT differ, so IF NOT runs it on a false condition. Since
// it is parsed as a line of its own, it can be another IF.
void BatchRunner::if_command(const BatchCommand& c) {
    bool yes = false;
    switch (c.cond) {
    case BatchCondition::ErrorLevel:
        // The test means this level or higher: with errorlevel_ at 3, IF ERRORLEVEL 2 holds and IF
        // ERRORLEVEL 4 does not.
        yes = errorlevel_ >= c.level;
        break;
    case BatchCondition::Exist:
        yes = has_wildcard(c.left) ? !pc::dos_matching_names(m_, c.left).empty()
                                   : is_file(m_, c.left);
        break;
    case BatchCondition::Equal:
        yes = c.left == c.right;
        break;
    }
    // Its redirection was taken from the whole line and stands open.
    if (yes != c.negate) execute(batch_parse(c.then));
}

// First the whole set is turned into a list of values, then the command runs once for each. As the
// list is complete before the first run, files the command creates or deletes do not change the
// loop.
void BatchRunner::for_command(const BatchCommand& c) {
    if (in_for_) {
        say(msg::kForInFor);
        return;
    }
    std::vector<std::string> values;
    for (const auto& item : c.items) {
        if (!has_wildcard(item)) {
            values.push_back(item);
            continue;
        }
        // Found names keep the drive and folder the pattern gave.
        size_t cut = item.find_last_of("\\/:");
        std::string folder = cut == std::string::npos ? "" : item.substr(0, cut + 1);
        for (const auto& name : pc::dos_matching_names(m_, item)) values.push_back(folder + name);
    }
    const std::string var = std::string("%") + c.var;
    in_for_ = true;
    // Cleared here, since a flag left by an earlier GOTO would end the loop after its first value.
    jumped_ = false;
    // Break and End pass through here as exceptions. Without the reset in the handler, a later FOR
    // would be refused as nested.
    try {
        for (const auto& v : values) {
            std::string line;
            for (size_t i = 0; i < c.then.size();) {
                // With %A and the value X.TXT, TYPE %A becomes TYPE X.TXT. The inserted value is
                // not searched for the variable again.
                if (c.then.compare(i, var.size(), var) == 0) {
                    line += v;
                    i += var.size();
                } else {
                    line += c.then[i++];
                }
            }
            execute(batch_parse(line));
            if (jumped_) break;
        }
    } catch (...) {
        in_for_ = false;
        throw;
    }
    in_for_ = false;
}

void BatchRunner::set(const BatchCommand& c) {
    if (c.arg.empty()) {
        std::string all;
        for (const auto& [name, value] : env_.entries()) all += name + "=" + value + "\r\n";
        emit(all);
        return;
    }
    size_t eq = c.arg.find('=');
    // A name is required, so both SET =X and SET X without an equals sign are reported.
    if (eq == 0 || eq == std::string::npos) {
        say(std::string(msg::kSetBad) + shown(batch_trim(c.arg)));
        return;
    }
    // The first equals sign divides: SET A=B=C gives A the value B=C. With nothing after the sign
    // the name is removed.
    if (!env_.set(c.arg.substr(0, eq), c.arg.substr(eq + 1))) say(msg::kNoEnvironmentSpace);
}

void BatchRunner::call(const BatchCommand& c) {
    // c.arg starts with the word: what follows it is the tail as DOS hands it over.
    size_t end = 0;
    while (end < c.arg.size() && !batch_is_delimiter(c.arg[end])) ++end;
    if (end == 0) return;
    // CALL DEMO A B gives the word DEMO and a tail that still has its leading space.
    program(c.arg.substr(0, end), c.arg.substr(end), true);
}

// The table of installed programs is asked first, so a program there hides a batch file of the
// same name.
void BatchRunner::program(const std::string& word, const std::string& tail, bool call) {
    if (m_.program_table.find(word)) {
        auto r = m_.dos.exec(word, tail);
        lines_since_wait_ = 0;
        if (!r.ok) {
            say(std::string(msg::kNoMemory) + shown(word));
            return;
        }
        uint16_t code = m_.dos.child_return_code();
        // The low byte is the exit code and the high byte how the program ended, 1 meaning Ctrl-C.
        // 0x0103 sets errorlevel_ to 3 and then throws Break.
        errorlevel_ = uint8_t(code);
        if ((code >> 8) == 1) throw Break{};
        return;
    }
    std::string path = batch_file(word, false);
    if (path.empty()) {
        say(std::string(call ? msg::kBatchMissing : msg::kUnknown) + shown(word));
        return;
    }
    std::vector<std::string> params = batch_words(tail);
    // The word as typed goes in front, as the value of %0.
    params.insert(params.begin(), word);
    start(path, std::move(params), call);
}

void BatchRunner::pause(const BatchCommand&) {
    // The prompt goes through emit, so a redirection takes it away from the screen.
    emit(msg::kPause);
    lines_since_wait_ = 0;
    uint16_t k = m_.keyboard.read();
    emit("\r\n");
    // PAUSE reads its key through DOS, whose keyboard input finds the zero
    // word Ctrl-Break leaves and asks about the break now.
    if (k == 0) m_.dos.check_break_in_char_io();
}

void BatchRunner::cls(const BatchCommand&) {
    // From a graphics mode, setting mode 3 brings back the text screen and clears it in one step.
    if (!m_.video.is_text_mode()) {
        m_.video.set_mode(3);
        return;
    }
    uint8_t page = m_.video.active_page();
    // Zero lines means clearing the whole window, as in the BIOS call; 0x07 is light grey on
    // black. The cursor does not move with it and is set afterwards.
    m_.video.scroll_up(0, 0x07, 0, 0, pc::Video::kRows - 1, pc::Video::kCols - 1);
    m_.video.set_cursor(page, 0, 0);
}

void BatchRunner::cd(const BatchCommand& c) {
    std::string_view arg = c.arg;
    if (arg.empty() || (arg.size() == 2 && arg[1] == ':')) {
        // Drives count from 0, so C: gives 2. Whether there is such a drive is left to resolve
        // below.
        int d = arg.empty() ? m_.dos.current_disk_without_break()
                            : uint8_t(pc::cp437_upper_ascii_letters(arg.substr(0, 1))[0]) - 'A';
        auto r = m_.files.resolve(std::string(1, char('A' + d)) + ":.");
        if (r.error || r.drive_not_ready) {
            say(std::string(r.drive_not_ready ? msg::kDriveNotReady : msg::kNoDrive) + shown(arg));
            return;
        }
        emit(folder_text(d) + "\r\n");
        return;
    }
    if (pc::dos_change_dir(m_, arg) != 0) say(std::string(msg::kNoFolder) + shown(arg));
}

// Just an invalid or unready drive stops the change; another error from resolve still lets it go
// ahead.
void BatchRunner::drive(const BatchCommand& c) {
    std::string letter = c.arg + ":";
    auto r = m_.files.resolve(letter + ".");
    if (r.drive_not_ready) {
        say(std::string(msg::kDriveNotReady) + letter);
    } else if (r.error == pc::doserr::kInvalidDrive) {
        say(std::string(msg::kNoDrive) + letter);
    } else {
        m_.dos.set_current_disk(uint8_t(r.drive));
    }
}

void BatchRunner::type(const BatchCommand& c) {
    if (c.arg.empty()) {
        say(std::string(msg::kBadLine) + c.word);
        return;
    }
    // A folder is not opened but gets a failed result, so that it ends in the same message as a
    // missing file.
    auto h = is_file(m_, c.arg) ? m_.files.open(c.arg, pc::dos_open::kRead)
                                : pc::DosFiles::Result{false, 0};
    if (!h.ok) {
        say(std::string(msg::kFileMissing) + shown(c.arg));
        return;
    }
    std::string text;
    // Eight full reads of 512 bytes reach the 4096 at which the text is sent on.
    uint8_t buf[512];
    bool done = false;
    while (!done) {
        auto r = m_.files.read(h.value, buf, sizeof buf);
        if (!r.ok || r.value == 0) break;
        for (uint16_t i = 0; i < r.value && !done; ++i) {
            // Ctrl-Z ends a DOS text: it is not printed, and neither is what follows it.
            if (buf[i] == BATCH_CTRL_Z) {
                done = true;
            } else {
                text += char(buf[i]);
            }
        }
        // Long files go out piece by piece, so that the screen follows.
        if (text.size() >= 4096) {
            emit(text);
            text.clear();
        }
    }
    m_.files.close(h.value);
    emit(text);
}

void BatchRunner::exit(const BatchCommand& c) {
    std::string_view arg = batch_trim(c.arg);
    int code = errorlevel_;
    if (!arg.empty()) {
        char* end = nullptr;
        std::string a(arg);
        long v = std::strtol(a.c_str(), &end, 10);
        // The whole word must be a number from 0 to 255. EXIT 7 gives 7, while EXIT 300 and EXIT
        // 7X keep the current errorlevel_.
        if (*end == 0 && v >= 0 && v <= 255) code = int(v);
    }
    throw End{code};
}

} // namespace batch
