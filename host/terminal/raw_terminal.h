#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace host {

struct TermSize {
    int cols, rows;
    bool operator==(const TermSize&) const = default;
};

// A terminal in raw mode: no echo, no line editing, no output processing.
// It is given back as it was found on every way out: when this object goes,
// when the process exits, and on SIGTERM, SIGHUP, SIGQUIT, a SIGINT sent by
// another process, and the faults and aborts (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGABRT, SIGSYS), whose handlers give it back and then
// let the signal take its former course.
//
// Ctrl-C: on the process's controlling terminal the terminal itself turns it
// into SIGINT (so that it is seen while keys stay unread), and it counts as a
// break; on another terminal it arrives as a byte. The SIGINT is this
// process's alone: while raw mode is in force, a process that does not lead
// its group (one started by a script's shell) stands in a group of its own,
// made the terminal's foreground, and a relay process left in the job's
// group passes on what the shell sends the job. A second break within
// kSecondBreakMs ends the process at once, as SIGINT does, and sends the
// job's group the SIGINT the terminal would have. Ctrl-Z and Ctrl-\ stay
// keys of the PC.
//
// Job control: SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and stop
// the process; when it goes on, raw mode is taken again and a repaint is
// due. Raw mode is entered without flushing, so keys typed before are read
// first.
class RawTerminal {
  public:
    static constexpr size_t kMaxFarewell = 256;
    static constexpr int kSecondBreakMs = 1000;

    // Takes the terminal open on `fd` and closes `fd` when it goes; null with
    // `error` set when `fd` is no terminal or another one is taken.
    static std::unique_ptr<RawTerminal> take(int fd, std::string* error);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    int fd() const { return fd_; }
    // Readable when a signal has come that the host should look at (a
    // resize, a break, going on after a stop); drain_wake() empties it.
    int wake_fd() const;
    void drain_wake();

    // What is written to the terminal just before its modes are given back
    // (resets, cursor); longer texts are cut at kMaxFarewell bytes.
    void set_farewell(std::string_view bytes);

    // False when the terminal is gone (hung up).
    bool write_all(std::string_view bytes);

    // {80, 25} when the terminal does not tell.
    TermSize size() const;
    // Bytes typed and not read yet.
    int unread() const;

    // True once after the terminal was resized or the process went on after
    // being stopped: what it shows may have changed.
    bool take_repaint();
    // True once after the process went on after a stop that gave the
    // terminal back.
    bool take_resumed();

    // Breaks since the last call (Ctrl-C turned into SIGINT by the terminal).
    int take_breaks();
    // A Ctrl-C that arrived as a byte; the second within kSecondBreakMs ends
    // the process.
    void note_break();

    // Modes back as found, farewell written; does nothing the second time.
    void give_back();
    // Raw mode again after give_back().
    void take_again();
    bool taken() const;

  private:
    explicit RawTerminal(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace host
