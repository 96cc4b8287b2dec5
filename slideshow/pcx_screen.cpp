#include "slideshow/pcx_screen.h"

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace slideshow {

namespace {

constexpr uint8_t kTextMode = 0x03, kEgaMode = 0x10, kVga16Mode = 0x12, kVga256Mode = 0x13;
constexpr size_t kScreen256 = 320 * 200;
constexpr size_t kPlaneRow = 80;
constexpr size_t kLineBuffer = 4 * kPlaneRow;

void set_mode_once(pc::Machine& m, uint8_t mode) {
    if (m.video.get_mode().mode != mode) m.video.set_mode(mode);
}

// Calls emit(value, count) for each literal (count 1) and run of the data.
// A run marker without its value byte ends the data.
template <class Emit> void for_each_code(std::span<const uint8_t> data, Emit emit) {
    size_t i = 0;
    while (i < data.size()) {
        uint8_t b = data[i++];
        // Bytes from 0xC0 up are run markers with the count in their low six bits: C5 07 is five
        // times 07. A single pixel value of 0xC0 or more therefore needs a run of one, such as C1
        // C8.
        if (b < 0xC0) {
            emit(b, size_t(1));
            continue;
        }
        if (i == data.size()) return;
        emit(data[i++], size_t(b & 0x3F));
    }
}

// The four planes of line y from the line buffer, plane 0 first. Out of
// line, so that the loop over the codes stays small enough to be inlined.
[[gnu::noinline]] void store_line(pc::Machine& m, uint16_t y, const uint8_t* line) {
    for (int p = 0; p < 4; ++p) {
        m.out16(0x3C4, uint16_t((1 << p) << 8 | 0x02));
        m.vga.write_planar(uint32_t(y) * kPlaneRow, line + p * kPlaneRow, kPlaneRow);
    }
}

} // namespace

void TXTMODE(pc::Machine& m) {
    m.video.set_mode(kTextMode);
}
void VGA13MODE(pc::Machine& m) {
    set_mode_once(m, kVga256Mode);
}
void VGA12INIT(pc::Machine& m) {
    set_mode_once(m, kVga16Mode);
}
void EGA10INIT(pc::Machine& m) {
    set_mode_once(m, kEgaMode);
}

void SETVGAPAL(pc::Machine& m, uint8_t* CPALETTE, int NCOLOURS) {
    NCOLOURS = std::clamp(NCOLOURS, 1, 256);
    // 255 becomes 63. The caller's bytes change, so a second call with the same palette would
    // darken it, 63 to 15.
    for (int i = 0; i < 3 * NCOLOURS; ++i) CPALETTE[i] = uint8_t(CPALETTE[i] >> 2);
    m.safe_point();
    m.vga.set_dac_block(0, uint16_t(NCOLOURS), CPALETTE);
    if (NCOLOURS <= 16) {
        for (int k = 0; k < NCOLOURS; ++k) m.vga.set_palette_register(uint8_t(k), uint8_t(k));
    }
}

// The tables are indexed by level 0 to 3. For 170, 85, 0 the levels are 2, 1 and 0, giving 0x04 +
// 0x10 + 0x00 = 0x14.
uint8_t ega_palette_value(uint8_t red, uint8_t green, uint8_t blue) {
    static constexpr uint8_t kRed[4] = {0x00, 0x20, 0x04, 0x24};
    static constexpr uint8_t kGreen[4] = {0x00, 0x10, 0x02, 0x12};
    static constexpr uint8_t kBlue[4] = {0x00, 0x08, 0x01, 0x09};
    return uint8_t(kRed[red >> 6] + kGreen[green >> 6] + kBlue[blue >> 6]);
}

void SETEGAPAL(pc::Machine& m, const uint8_t* CPALETTE) {
    m.safe_point();
    for (int k = 0; k < 16; ++k) {
        const uint8_t* c = CPALETTE + 3 * k;
        m.vga.set_palette_register(uint8_t(k), ega_palette_value(c[0], c[1], c[2]));
    }
}

void VGA13SHOW(pc::Machine& m, std::span<const uint8_t> CDATA) {
    uint8_t* screen = m.mem.at(pc::FarPtr{pc::map::kGraphicsSeg, 0});
    size_t pos = 0;
    for_each_code(CDATA, [&](uint8_t value, size_t count) {
        // The inner min keeps the subtraction from wrapping once pos is past the screen. At pos
        // 63,990 a run of 63 writes 10 pixels and moves pos to 64,053; later runs write nothing.
        size_t n = std::min(count, kScreen256 - std::min(pos, kScreen256));
        if (n) std::memset(screen + pos, value, n);
        pos += count;
    });
}

void VGA12SHOW(pc::Machine& m, std::span<const uint8_t> CDATA) {
    // A run (at most 63 bytes) is stored as 64, past its end into bytes of
    // the line that later codes write, or into the spare bytes after it.
    std::array<uint8_t, kLineBuffer + 64> line;
    size_t pos = 0;
    uint16_t lines = 0;
    const uint16_t height = m.video.mode() == kEgaMode ? 350 : 480;
    for_each_code(CDATA, [&](uint8_t value, size_t count) {
        if (count == 1) {
            line[pos++] = value;
        } else {
            std::array<uint8_t, 64> run;
            run.fill(value);
            std::memcpy(line.data() + pos, run.data(), run.size());
            pos += std::min(count, kLineBuffer - pos);
        }
        if (pos == kLineBuffer) {
            if (uint16_t y = lines++; y < height) store_line(m, y, line.data());
            pos = 0;
        }
    });
}

void EGA10SHOW(pc::Machine& m, std::span<const uint8_t> CDATA) {
    VGA12SHOW(m, CDATA);
}

} // namespace slideshow
