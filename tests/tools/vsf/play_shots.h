/*
 * Keeps what a player shows for tests to compare: Collect stores each frame as a screen with its
 * time, and text_of turns a screen into text.
 */
#pragma once
#include "tools/vsf/film_playback.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vsf_test {

// A screen the player showed, and when.
struct Shot {
    uint64_t t_us;
    vsf::PcScreen screen;
};

class Collect : public vsf::FrameSink {
  public:
    std::vector<Shot> shots;
    uint64_t end_us = 0;
    void frame(uint64_t t_us, pc::Machine& m) override {
        shots.push_back({t_us, vsf::pc_screen_of(m)});
    }
    void end(uint64_t t_us) override { end_us = t_us; }
    std::string error() const override { return {}; }
};

inline std::string text_of(const vsf::PcScreen& s) {
    std::string out;
    for (int row = 0; row < vsf::PcScreen::kRows; ++row) {
        for (int col = 0; col < vsf::PcScreen::kCols; ++col) out += char(s.at(col, row).ch);
        out += '\n';
    }
    // Cursor and shape follow the rows, so screens that differ only there compare unequal;
    // attributes are left out.
    return out + "cursor " + std::to_string(s.cursor_col) + " " + std::to_string(s.cursor_row) +
           " shape " + std::to_string(s.shape) + "\n";
}

} // namespace vsf_test
