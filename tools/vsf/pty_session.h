#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vsf {

// Runs a command in a pseudo-terminal of 80 x 25 until it ends. What the
// user types on standard input goes to it; when standard input is a
// terminal it is put in raw mode meanwhile (and given back as it was),
// otherwise its modes are left alone.
//
// SIGINT, SIGTERM and SIGHUP end the session: what the command wrote until
// then is still handed to `output`, and the command is hung up as a closed
// terminal hangs it up (SIGHUP to it and its children). The caller then
// finishes its work and ends itself by the signal (PtyResult::signal).
struct PtySession {
    std::vector<std::string> argv;
    // Output of the command, with the time since its start.
    std::function<void(uint64_t t_us, std::string_view bytes)> output;
    // The time since the start, at least every 50 ms while no output comes.
    std::function<void(uint64_t t_us)> idle;
};

struct PtyResult {
    bool started = false;
    std::string error;    // why it did not start
    int status = 0;       // the command's exit status, 128 + signal
    int signal = 0;       // the signal that ended the session, or 0
    bool running = false; // the command outlived the hang-up
    uint64_t end_us = 0;
};

// `write_back` sends bytes to the command as if typed (the terminal's
// answers to its queries); valid while the session runs.
PtyResult run_pty(const PtySession& s, std::function<void(std::string_view)>& write_back);

} // namespace vsf
