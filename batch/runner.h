#pragma once
#include "batch/environment.h"
#include "batch/file_text.h"
#include "batch/line_reader.h"
#include "batch/parse.h"
#include "pc/machine.h"
#include "pc/vga.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// Exit codes of the interpreter besides the ERRORLEVEL it ends with.
constexpr int BATCH_EXIT_ERROR = 1;   // the batch file could not go on
constexpr int BATCH_EXIT_BREAK = 255; // the viewer ended it with Ctrl-Break

// The batch interpreter of one run: the batch files being read (the one a
// CALL started on top), the environment, ECHO and the ERRORLEVEL. Programs
// run through DOS EXEC on the same machine; nothing runs on the host.
//
// Each line is read from the file anew at the offset where the last one
// ended, as DOS does, so no file stays open while a program runs; what was
// read stands in for the file while the file's stamp says it is unchanged,
// and a GOTO finds its label there. Ctrl-Break
// (INT 23h, which the interpreter takes while it runs and which its
// programs inherit) asks whether the batch file should end.
class BatchRunner {
  public:
    explicit BatchRunner(pc::Machine& m);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Runs the batch file params[0] (".BAT" added when it has no
    // extension) with params[1...] as %1 and on, to its end. The result is
    // the ERRORLEVEL then, or BATCH_EXIT_ERROR / BATCH_EXIT_BREAK.
    int run(std::vector<std::string> params);

  private:
    struct Frame {
        // The file's name as given, and the drive and folder it was given
        // in, so that a CD in the batch file cannot lose it.
        std::string path;
        int drive = 2;
        std::string folder;
        uint32_t offset = 0;             // where the next line starts
        std::vector<std::string> params; // %0 first
        size_t shift = 0;
        bool utf8 = false; // written in UTF-8, read as code page 437
    };
    struct End {
        int code;
    };
    struct Break {};

    pc::Machine& m_;
    std::vector<Frame> frames_;
    BatchEnvironment env_;
    bool echo_ = true;
    uint8_t errorlevel_ = 0;
    bool in_for_ = false;
    bool jumped_ = false; // a GOTO or a new batch file ended the FOR loop
    // The file the output of the command that runs goes to, open while it
    // runs; none: the screen.
    struct Output {
        uint16_t handle;
        std::string path;
    };
    std::optional<Output> out_;
    int lines_since_wait_ = 0;
    uint64_t shown_at_tick_ = 0;
    // The texts of the batch files read, by host device and inode.
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<BatchText>> texts_;
    uint16_t own_psp_;
    pc::FarPtr old_ctrl_c_, ctrl_c_stub_;

    void run_until(size_t depth);
    void step();
    void run_line(const std::string& text);
    void execute(const BatchCommand& c);
    void run_command(const BatchCommand& c);
    // The line at `offset` (end set when there is none), and the lines from
    // `offset` on, with the file open once, until `take` says enough.
    BatchLine read_line(const Frame& f, uint32_t offset);
    void read_lines(const Frame& f, uint32_t offset,
                    const std::function<bool(const BatchLine&)>& take);
    // The frame's file open for `use`: a reader on it, and its text when
    // the file cannot have changed since it was read; false, with the
    // message said, when it cannot be opened.
    struct BatchFile {
        BatchRead read;
        std::shared_ptr<BatchText> text; // null: read from the file
    };
    bool with_file(const Frame& f, const std::function<void(const BatchFile&)>& use);
    std::shared_ptr<BatchText> kept_text(uint16_t handle, const BatchRead& read);
    std::vector<std::string> params_of(const Frame& f) const;
    bool ask_break();
    // Ctrl-Break came: the question, and the end of the batch file on J.
    void on_break();
    void pace();

    // Messages go to the screen through the BIOS teletype; a command's
    // output goes there too, or into the file of its redirection.
    void say(std::string_view text, bool line_break = true);
    void emit(std::string_view bytes);
    static std::string shown(std::string_view name);

    // commands.cpp: the table of internal commands and what runs them.
    friend std::span<const BatchInternal> batch_internals();
    void echo(const BatchCommand& c);
    void rem(const BatchCommand& c);
    void go_to(const BatchCommand& c);
    void if_command(const BatchCommand& c);
    void for_command(const BatchCommand& c);
    void shift(const BatchCommand& c);
    void set(const BatchCommand& c);
    void call(const BatchCommand& c);
    void pause(const BatchCommand& c);
    void cls(const BatchCommand& c);
    void cd(const BatchCommand& c);
    void type(const BatchCommand& c);
    void exit(const BatchCommand& c);
    void drive(const BatchCommand& c);
    void program(const std::string& word, const std::string& tail, bool call);

    Frame frame_for(std::string path, std::vector<std::string> params);
    // The batch file a command word names, "" when there is none.
    std::string batch_file(std::string_view word, bool any_extension) const;
    void start(const std::string& path, std::vector<std::string> params, bool call);
    // "D:\FOLDER", as the prompt and CD show it.
    std::string folder_text(int drive) const;
    // Says once in a run, on the host's standard error, that a batch file
    // was read as UTF-8.
    void note_utf8(const Frame& f);
};

} // namespace batch
