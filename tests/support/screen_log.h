#pragma once
#include "host/headless/headless_host.h"
#include "pc/devices.h"
#include "pc/machine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

using Cell = host::HeadlessHost::Cell;

// One screen as the host was shown it: the text cells and the cursor in a
// text mode, the 64,000 bytes at A000h and the DAC otherwise.
struct Screen {
    uint64_t ms = 0;
    uint8_t mode = 0;
    bool text = true;
    std::vector<Cell> cells;
    pc::CursorInfo cursor{};
    std::vector<uint8_t> graphics;

    static Screen of(pc::Machine& m, uint64_t ms);
    // The same picture, whenever it was shown.
    bool same(const Screen& o) const;

    // Row y's characters without the spaces that end it.
    std::string row(int y) const;
    Cell at(int x, int y) const { return cells[size_t(y * 80 + x)]; }
    // Nothing but grey spaces.
    bool blank() const;
    // "T:<first text line that is not empty>" in a text mode, "P<n>" for a
    // 320x200 picture whose first pixel is n, "G<mode>" for other graphics.
    std::string describe() const;
};

// A headless host that keeps every screen it is shown that differs from
// the one before, with its time, and the text screen each time the
// program waits in a text mode with no key typed ahead.
class ScreenLog : public host::HeadlessHost {
  public:
    using host::HeadlessHost::HeadlessHost;

    std::vector<Screen> shown;
    std::vector<Screen> waited;
    // Also called each time the program waits, with the machine.
    std::function<void(pc::Machine&)> at_wait;

    void present(pc::Machine& m) override;
    void wait(uint64_t deadline_us, bool keys_waiting) override;

    // The screen shown at `ms`.
    const Screen& at(uint64_t ms) const;
    // The first text screen whose row y holds `text` at column x, or null.
    const Screen* first_with(int x, int y, const std::string& text) const;
    // The screens' descriptions, each change once, with its time.
    struct Described {
        uint64_t ms;
        std::string what;
    };
    std::vector<Described> described() const;
    // Only the pictures, in order.
    std::vector<std::string> pictures() const;

  private:
    pc::Machine* machine_ = nullptr;
};

} // namespace test_support
