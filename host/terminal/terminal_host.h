#pragma once
#include "host/terminal/key_decoder.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/sgr.h"
#include "host/terminal/terminal_picture.h"
#include "pc/host.h"
#include "pc/video.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Where the PC's 80 x 25 screen stands on the terminal, and how much of it
// the terminal shows.
struct ScreenPlace {
    int col = 0, row = 0;     // the screen's top-left cell on the terminal
    int cols = 80, rows = 25; // shown of the screen from its top-left
    TermSize room{80, 25};    // the terminal's size
};

// The PC on the controlling terminal. Teletype output goes to the
// terminal's own cursor until a program takes the screen; from then on the
// terminal shows the 80 x 25 text screen centred on black, sending only what
// changed, and the graphics modes as pictures. A terminal too small for it
// is asked to grow; if it stays too small, the PC stands still under a
// notice until the terminal is large enough or a key says to go on with the
// top-left part.
//
// Keys are read in raw mode only when the program asks for one, so that
// what it never asked for stays typed for the next program; Ctrl-C is
// Ctrl-Break, and a second one within a second ends the process (see
// RawTerminal). When the program ends, the terminal is given back with its
// cursor where DOS's prompt would have come (see shell_row). Real time, standing still while the PC
// is held.
class TerminalHost : public pc::Host {
  public:
    // On /dev/tty, so that redirecting standard output changes nothing on
    // screen; null with `error` set when there is no terminal.
    static std::unique_ptr<TerminalHost> open(std::string* error = nullptr);
    // On the terminal open on `fd`, which the host owns from then on.
    static std::unique_ptr<TerminalHost> attach(int fd, const TermCaps& caps,
                                                std::string* error = nullptr);
    ~TerminalHost() override;

    // Where the keys come from, for a host that waits in place of this one.
    int input_fd() const { return tty_->fd(); }
    // A lone Esc becomes the key once no more bytes follow it.
    uint64_t input_deadline_us() const override;

    uint64_t now_us() override;
    bool real_time() const override { return true; }
    void wait(uint64_t deadline_us, bool keys_waiting) override;
    void poll(pc::KeySink& sink) override;
    void keys_asked(pc::KeySink& sink) override;
    void present(pc::Machine& m) override;
    void line_output(uint8_t ch, uint8_t attr) override;
    void speaker(uint32_t hz) override;
    void program_ended(pc::Machine& m, int code) override;

    // What the terminal shows is unknown (resized, continued after a stop,
    // drawn over): the next present lays the screen out afresh, clears the
    // terminal and sends every cell. Everything that draws on the terminal
    // repaints from here.
    void repaint() { repaint_due_ = true; }
    const ScreenPlace& place() const { return place_; }

    // The line shown while the terminal is too small.
    static std::string too_small_notice(TermSize room);

  private:
    TerminalHost(std::unique_ptr<RawTerminal> tty, const TermCaps& caps);

    std::unique_ptr<RawTerminal> tty_;
    TermCaps caps_;
    std::chrono::steady_clock::time_point start_;
    uint64_t held_us_ = 0; // machine time that stood still
    bool gone_ = false;
    // The program asked for a key and none had come; one typed since, while
    // the screen went out, is its to take before it sleeps.
    bool asked_in_vain_ = false;

    std::string in_;                        // read, not yet a whole key
    std::optional<uint64_t> waiting_since_; // when in_ began to wait for more
    int breaks_ = 0;                        // Ctrl-C not handed over yet

    std::string out_;
    bool screen_mode_ = false;
    bool repaint_due_ = false;
    bool grow_asked_ = false;
    bool anyway_ = false; // too small, and the user went on all the same
    TermSize before_grow_{80, 25}, asked_{80, 25};
    uint8_t line_attr_ = 7;
    int line_col_ = 0;
    ShownScreen shown_;
    ScreenWriter writer_;
    TermCursor pc_cursor_;
    int shell_row_ = pc::Video::kRows; // of the screen, where the shell goes on after it
    ScreenPlace place_;
    uint32_t speaker_hz_ = 0;
    std::optional<TermEnv> colours_due_;       // the terminal may prove more colours
    std::optional<PictureReplies> replies_;    // to the queries, once asked
    std::unique_ptr<TerminalPicture> picture_; // from the first graphics mode on
    bool picture_shown_ = false;

    std::optional<KeyDecode> next_key();
    // An answer to the picture queries at the start of the input, which
    // came after the wait for it: taken for the picture. True when one was.
    bool take_late_answer();
    bool read_byte();
    void hang_up();
    void flush();
    void lay_out(bool graphics);
    void ask_to_grow();
    void hold();
    // A graphics mode: the picture, drawn afresh when the terminal was
    // `laid_out` anew.
    void present_picture(pc::Machine& m, bool laid_out);
    // Before the first screen: the colours the terminal proves it has.
    void raise_colours();
    std::string farewell() const;
    // Where the shell's prompt goes when the program ends on `cells`: at
    // the PC's cursor at the start of a row that is blank to the end of the
    // screen, on the row after the cursor's when the rows below it are
    // blank, below the screen (25) otherwise.
    static int shell_row(std::span<const uint8_t> cells, const pc::CursorInfo& c);
};

// The terminal host, or null after one line on standard error saying that
// `program` needs a terminal and why there is none.
std::unique_ptr<TerminalHost> open_terminal_or_explain(std::string_view program);

} // namespace host
