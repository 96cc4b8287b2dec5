#pragma once
#include "tools/vsf/pc_screen.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vsf {

// A terminal of 80 x 25 that follows what a program writes (libvterm), and
// shows its screen as the PC would: colours and characters mapped by
// pc_attribute and pc_char, the cursor's place, shape and visibility as a
// shape byte (67h underline, 07h block, FFh hidden).
class TermScreen {
  public:
    // `reply` gets what the terminal answers to the program's queries
    // (cursor reports, device attributes); none: the answers are dropped.
    explicit TermScreen(std::function<void(std::string_view)> reply = {});
    ~TermScreen();
    TermScreen(const TermScreen&) = delete;
    TermScreen& operator=(const TermScreen&) = delete;

    void write(std::string_view bytes);
    PcScreen screen() const;

    struct State;

  private:
    std::unique_ptr<State> s_;
};

} // namespace vsf
