#pragma once
#include <cstdint>

namespace pc {
class Machine;
}

namespace host {

// Tells whether the screen may have changed since the last look, from a hash
// of the video state the picture is drawn from: mode, text cells and cursor,
// the video memory the mode shows, DAC and palette. Drawing a 640x480
// picture costs far more than hashing that state, and a waiting program has
// the screen looked at every timer tick.
class ScreenWatch {
  public:
    // Also true every five seconds, for the few VGA registers that only the
    // ports reach (colour select, pel mask).
    bool changed(pc::Machine& m, uint64_t now_us);
    void forget() { known_ = false; }

  private:
    bool known_ = false;
    uint64_t hash_ = 0;
    uint64_t last_change_us_ = 0;
};

} // namespace host
