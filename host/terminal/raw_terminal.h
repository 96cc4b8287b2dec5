#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace host {

struct TermSize {
    int cols, rows;
};

// A terminal in raw mode: no echo, no line editing, no signals from the
// keyboard (Ctrl-C arrives as a byte), no output processing. It is given
// back as it was found on every way out: when this object goes, when the
// process exits, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGABRT, whose
// handlers give it back and then let the signal take its former course.
// Raw mode is entered without flushing, so keys typed before are read first.
class RawTerminal {
  public:
    static constexpr size_t kMaxFarewell = 256;

    // Takes the terminal open on `fd` and closes `fd` when it goes; null with
    // `error` set when `fd` is no terminal or another one is taken.
    static std::unique_ptr<RawTerminal> take(int fd, std::string* error);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    int fd() const { return fd_; }

    // What is written to the terminal just before its modes are given back
    // (resets, cursor); longer texts are cut at kMaxFarewell bytes.
    void set_farewell(std::string_view bytes);

    // False when the terminal is gone (hung up).
    bool write_all(std::string_view bytes);

    // {80, 25} when the terminal does not tell.
    TermSize size() const;

    // True once after the terminal was resized or the process went on after
    // being stopped: what it shows may have changed.
    bool take_repaint();

    // Modes back as found, farewell written; does nothing the second time.
    void give_back();

  private:
    explicit RawTerminal(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace host
