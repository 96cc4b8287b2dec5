#pragma once
#include "tools/vsf/pc_screen.h"
#include "tools/vsf/term_screen.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vsf {

// Turns a program's output, with the times it came, into a film: the output
// goes through a TermScreen, and the screen is taken in steps of the film's
// delay unit (64 ms). What changed within one step becomes one set of
// records (append_changes); the steps in between become delays. Pauses
// longer than `max_pause_us` are cut to it, as if the program had been
// quicker.
class FilmRecorder {
  public:
    static constexpr uint64_t kUnitUs = 64000;

    struct Options {
        std::optional<uint64_t> max_pause_us;
        std::function<void(std::string_view)> reply; // the terminal's answers
    };
    explicit FilmRecorder(Options o);

    // Output at `t_us` from the start (never going back).
    void output(uint64_t t_us, std::string_view bytes);
    // No output until `t_us`: at most every kIdleUs, the screen taken so far
    // and the time it has stood are written out, so that a recording cut
    // off while its program is quiet loses less than a second.
    void idle(uint64_t t_us);
    static constexpr uint64_t kIdleUs = 500000;
    // The program ended at `t_us`: the last changes and the time they stay,
    // one unit at least.
    void finish(uint64_t t_us);

    // The film so far; take() hands it over and starts an empty buffer.
    std::vector<uint8_t> take();

    // Each screen the film shows, with its time in delay units from the
    // film's start, as it is written.
    std::function<void(uint64_t units, const PcScreen&)> on_screen;

  private:
    Options o_;
    TermScreen term_;
    PcScreen shown_;
    std::vector<uint8_t> film_;
    uint64_t output_us_ = 0;      // the last output's time
    uint64_t output_film_us_ = 0; // the same with long pauses cut
    uint64_t units_ = 0;          // delays written so far
    uint64_t written_us_ = 0;     // when the last records were written
    bool pending_ = false;        // output since the last screen was taken

    uint64_t film_us(uint64_t t_us) const; // `t_us` with long pauses cut
    void advance(uint64_t t_us);
    bool flush(); // whether it wrote changes
};

} // namespace vsf
