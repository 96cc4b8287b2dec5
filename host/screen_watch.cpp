#include "host/screen_watch.h"

#include "host/screen_image.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <bit>
#include <cstring>
#include <span>

namespace host {

namespace {

constexpr uint64_t kRecheckUs = 5'000'000;
constexpr uint64_t kMul = 0x9E3779B97F4A7C15;

// Eight independent chains of xor, multiply and rotate over 64-bit words.
// Each step is a bijection of the chain's value, so a change of any single
// word always changes the hash; the rotation keeps a top-bit change from
// passing through unmixed (and cancelling out against the next one).
class Hash {
  public:
    void add(std::span<const uint8_t> b) {
        size_t i = 0;
        for (; i + 8 * kLanes <= b.size(); i += 8 * kLanes) {
            for (size_t l = 0; l < kLanes; ++l) {
                uint64_t w;
                std::memcpy(&w, b.data() + i + 8 * l, 8);
                lane_[l] = step(lane_[l], w);
            }
        }
        uint64_t tail = b.size();
        for (; i < b.size(); ++i) tail = step(tail, b[i]);
        lane_[0] = step(lane_[0], tail);
    }
    void add_byte(uint8_t v) { add({&v, 1}); }
    uint64_t value() const {
        uint64_t h = 0;
        for (uint64_t l : lane_) h = step(h, l);
        return h;
    }

  private:
    static constexpr size_t kLanes = 8;
    uint64_t lane_[kLanes] = {1, 2, 3, 4, 5, 6, 7, 8};
    static uint64_t step(uint64_t x, uint64_t w) { return std::rotl((x ^ w) * kMul, 29); }
};

uint64_t hash_screen(pc::Machine& m) {
    Hash h;
    h.add_byte(m.video.mode());
    if (m.video.is_text_mode()) {
        TextScreen s = text_screen(m);
        const uint8_t shape[] = {uint8_t(s.cols), uint8_t(s.rows), uint8_t(s.mono), s.cursor_col,
                                 s.cursor_row,    s.cursor_start,  s.cursor_end};
        h.add(shape);
        h.add(s.cells);
        return h.value();
    }
    uint8_t mode = m.vga.mode();
    h.add_byte(mode);
    // Mode 13h shows PC memory at A000h, the 16-colour modes the first 80
    // bytes a line of their planes.
    if (mode == 0x13) {
        h.add({m.mem.at(pc::FarPtr{pc::map::kGraphicsSeg, 0}), 320 * 200});
    } else {
        size_t shown = 80 * (mode == 0x10 ? 350 : 480);
        for (int p = 0; p < 4; ++p) h.add(m.vga.plane(p).first(shown));
    }
    for (int i = 0; i < 256; ++i) h.add(m.vga.dac(uint8_t(i)));
    for (uint8_t k = 0; k < 16; ++k) h.add_byte(m.vga.palette_register(k));
    return h.value();
}

} // namespace

bool ScreenWatch::changed(pc::Machine& m, uint64_t now_us) {
    uint64_t h = hash_screen(m);
    if (!known_ || h != hash_ || now_us - last_change_us_ >= kRecheckUs) {
        known_ = true;
        hash_ = h;
        last_change_us_ = now_us;
        return true;
    }
    return false;
}

} // namespace host
