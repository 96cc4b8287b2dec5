#pragma once
#include "host/terminal/raw_terminal.h"
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "host/terminal/sgr.h"
#include "pc/host.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The PC on the controlling terminal. Teletype output goes to the
// terminal's own cursor until a program takes the screen; from then on the
// terminal shows the 80 x 25 text screen from its top-left corner, sending
// only what changed. Keys are read in raw mode and decoded into BIOS key
// words; Ctrl-C is Ctrl-Break. Real time.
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

    uint64_t now_us() override;
    void wait(uint64_t deadline_us, bool keys_waiting) override;
    void poll(pc::KeySink& sink) override;
    void present(pc::Machine& m) override;
    void line_output(uint8_t ch, uint8_t attr) override;
    void speaker(uint32_t hz) override;
    void program_ended(pc::Machine& m, int code) override;

  private:
    TerminalHost(std::unique_ptr<RawTerminal> tty, const TermCaps& caps);

    std::unique_ptr<RawTerminal> tty_;
    TermCaps caps_;
    std::chrono::steady_clock::time_point start_;
    bool gone_ = false;

    std::string in_;                        // read, not yet decoded
    std::optional<uint64_t> waiting_since_; // when in_ began to wait for more
    uint64_t last_read_us_ = 0;
    bool input_ready_ = true;

    std::string out_;
    bool screen_mode_ = false;
    uint8_t line_attr_ = 7;
    int line_col_ = 0;
    ShownScreen shown_;
    ScreenWriter writer_;
    TermCursor pc_cursor_;
    TermSize room_{80, 25};
    uint32_t speaker_hz_ = 0;

    void read_input(uint64_t now);
    void hang_up();
    void flush();
    void clear_terminal();
    std::string farewell() const;
};

// The terminal host, or null after one line on standard error saying that
// `program` needs a terminal and why there is none.
std::unique_ptr<TerminalHost> open_terminal_or_explain(std::string_view program);

} // namespace host
