/*
 * Keeps the registers, palette and planes as plain state that port writes and BIOS-style calls
 * change; nothing becomes a picture until render reads it. set_mode comes first, since it loads
 * the registers and DAC the picture depends on. In the 16-colour modes write_planar fills the
 * planes the map mask enables, and render takes each pixel through the palette registers to the
 * DAC; in mode 13h the bytes in PC memory go straight to the DAC lookup. As colours are looked up
 * at render time, a palette change recolours what is already drawn.
 */
#include "pc/vga.h"

#include "pc/memory.h"
#include "pc/vga_planar.h"

#include <algorithm>

namespace pc {

namespace {

struct Geometry {
    int width, height;
};

Geometry geometry(uint8_t mode) {
    switch (mode) {
    case 0x10:
        return {640, 350};
    case 0x12:
        return {640, 480};
    case 0x13:
        return {320, 200};
    }
    // A width of 0 is how supports recognises a mode it must refuse.
    return {0, 0};
}

// The attribute palette the BIOS sets for the 16-colour modes: colours 0 to
// 7 as on a CGA (6 is brown, rgbRGB 010100), 8 to 15 their bright forms.
constexpr std::array<uint8_t, 16> kDefaultAttr = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// An EGA colour number rgbRGB as DAC components: each gun has a primary
// (two thirds) and a secondary (one third) bit.
std::array<uint8_t, 3> ega_colour(uint8_t v) {
    auto level = [v](int primary, int secondary) {
        // The two bits give 0, 21, 42 or 63. For 14h (010100) red has its primary bit and green
        // its secondary, so the result is 42, 21, 0: brown.
        return uint8_t((((v >> primary) & 1) * 2 + ((v >> secondary) & 1)) * 0x15);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// The 256-colour mode's start-up DAC: the sixteen colours, a grey ramp, then
// nine hue wheels of 24 steps (three intensities, three saturations each),
// then black.
void default_dac_256(std::array<std::array<uint8_t, 3>, 256>& dac) {
    for (int i = 0; i < 16; ++i) dac[i] = ega_colour(kDefaultAttr[i]);
    constexpr std::array<uint8_t, 16> grey = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) dac[16 + i] = {grey[i], grey[i], grey[i]};
    constexpr uint8_t levels[3][3][5] = {
        {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
        {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
        {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
    };
    int i = 32;
    for (const auto& intensity : levels) {
        for (const auto& l : intensity) {
            // Round the wheel from blue: one gun rises or falls per sextant.
            uint8_t step[3] = {0, 0, 4}; // red, green, blue as level indices
            constexpr int gun[6] = {0, 2, 1, 0, 2, 1};
            constexpr int dir[6] = {1, -1, 1, -1, 1, -1};
            for (int s = 0; s < 6; ++s) {
                // Four steps take one gun across the five levels, so six sextants make 24 entries
                // and end at blue again. Nine wheels fill entries 32 to 247.
                for (int k = 0; k < 4; ++k) {
                    dac[i++] = {l[step[0]], l[step[1]], l[step[2]]};
                    step[gun[s]] = uint8_t(step[gun[s]] + dir[s]);
                }
            }
        }
    }
    while (i < 256) dac[i++] = {0, 0, 0};
}

uint32_t shown(const std::array<uint8_t, 3>& c) {
    // Repeats the top two bits at the bottom so that 63 becomes 255 and 0 stays 0; 32 becomes 130.
    // This relies on components never exceeding six bits.
    auto eight = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    return eight(c[0]) << 16 | eight(c[1]) << 8 | eight(c[2]);
}

} // namespace

Vga::Vga(Memory& mem, Ports& ports) : Vga(mem) {
    ports.map(0x3C0, 0x3CF, *this);
}

Vga::Vga(Memory& mem) : mem_(mem) {
    for (auto& p : planes_) p.assign(kPlaneSize, 0);
    seq_[2] = 0x0F;
    attr_[0x12] = 0x0F;
}

bool Vga::supports(uint8_t mode) const {
    return geometry(mode & 0x7F).width != 0;
}

void Vga::set_mode(uint8_t requested) {
    uint8_t mode = requested & 0x7F;
    if (!supports(mode)) return;
    mode_ = mode;
    if (!(requested & 0x80)) {
        for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
        mem_.fill({map::kGraphicsSeg, 0}, 0, kPlaneSize);
    }
    // Only the map mask (index 2) affects drawing here; the other values are kept for reading back
    // through port 3C5h.
    seq_ = {0x03, 0x01, 0x0F, 0x00, uint8_t(mode == 0x13 ? 0x0E : 0x06)};
    seq_index_ = 0;
    attr_.fill(0);
    if (mode == 0x13) {
        for (int k = 0; k < 16; ++k) attr_[k] = uint8_t(k);
        attr_[0x10] = 0x41;
        default_dac_256(dac_);
    } else {
        std::copy(kDefaultAttr.begin(), kDefaultAttr.end(), attr_.begin());
        attr_[0x10] = 0x01;
        // DAC entry i holds EGA colour i, so a palette register's value is at once a DAC index and
        // a colour number.
        for (int i = 0; i < 64; ++i) dac_[i] = ega_colour(uint8_t(i));
        for (int i = 64; i < 256; ++i) dac_[i] = {0, 0, 0};
    }
    attr_[0x12] = 0x0F;
    attr_flipflop_ = false;
    pel_mask_ = 0xFF;
    dac_write_ = dac_read_ = dac_component_ = 0;
}

void Vga::set_palette_register(uint8_t k, uint8_t value) {
    attr_[k & 0x0F] = value & 0x3F;
}

void Vga::set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    // The sum is computed as int and cannot wrap: 10 registers from 250 set 250 to 255 and drop
    // the rest.
    for (uint16_t i = 0; i < count && first + i < 256; ++i) {
        for (int c = 0; c < 3; ++c) dac_[first + i][c] = rgb[3 * i + c] & 0x3F;
    }
}

void Vga::write_planar(uint32_t offset, const uint8_t* bytes, size_t n) {
    // Must come before the subtraction below, which would wrap for an offset past the plane.
    if (offset >= kPlaneSize) return;
    n = std::min<size_t>(n, kPlaneSize - offset);
    for (int p = 0; p < 4; ++p) {
        if (map_mask() & (1 << p)) std::copy(bytes, bytes + n, planes_[p].begin() + offset);
    }
}

void Vga::out8(uint16_t port, uint8_t v) {
    switch (port) {
    case 0x3C0:
        if (!attr_flipflop_) {
            attr_index_ = v & 0x1F;
        } else if (attr_index_ < attr_.size()) {
            attr_[attr_index_] = attr_index_ < 16 ? (v & 0x3F) : v;
        }
        // Index and data writes alternate even when the data was dropped for an index above 14h;
        // otherwise the next index would be taken as data.
        attr_flipflop_ = !attr_flipflop_;
        break;
    case 0x3C4:
        seq_index_ = v;
        break;
    case 0x3C5:
        if (seq_index_ < seq_.size()) seq_[seq_index_] = v;
        break;
    case 0x3C6:
        pel_mask_ = v;
        break;
    case 0x3C7:
        dac_read_ = v;
        // Reading and writing share one component counter, so choosing an index through either
        // port starts again at red.
        dac_component_ = 0;
        dac_reading_ = true;
        break;
    case 0x3C8:
        dac_write_ = v;
        dac_component_ = 0;
        dac_reading_ = false;
        break;
    case 0x3C9:
        dac_[dac_write_][dac_component_] = v & 0x3F;
        if (++dac_component_ == 3) {
            dac_component_ = 0;
            // The 8-bit index wraps from 255 to 0, so one index write followed by 768 data writes
            // loads the whole DAC.
            ++dac_write_;
        }
        break;
    }
}

uint8_t Vga::in8(uint16_t port) {
    switch (port) {
    case 0x3C0:
        return attr_index_;
    case 0x3C1:
        return attr_index_ < attr_.size() ? attr_[attr_index_] : 0;
    case 0x3C4:
        return seq_index_;
    case 0x3C5:
        return seq_index_ < seq_.size() ? seq_[seq_index_] : 0;
    case 0x3C6:
        return pel_mask_;
    case 0x3C7:
        return dac_reading_ ? 0x03 : 0x00;
    case 0x3C8:
        return dac_write_;
    case 0x3C9: {
        uint8_t v = dac_[dac_read_][dac_component_];
        if (++dac_component_ == 3) {
            dac_component_ = 0;
            ++dac_read_;
        }
        return v;
    }
    }
    return 0xFF;
}

bool Vga::showing_graphics() const {
    // set_mode does not write this BIOS byte, so render gives no picture until the byte holds the
    // same mode, without bit 7.
    return mode_ != 0 && mem_.read8(FarPtr{map::kBiosDataSeg, bda::kVideoMode}) == mode_;
}

void Vga::dac_to_rgb(std::array<uint32_t, 256>& lut) const {
    // The mask applies to the index, not the colour: with 0Fh, pixel value 1Fh shows DAC entry
    // 0Fh.
    for (int i = 0; i < 256; ++i) lut[i] = shown(dac_[i & pel_mask_]);
}

bool Vga::render(Frame& out) const {
    if (!showing_graphics()) return false;
    Geometry g = geometry(mode_);
    out.width = g.width;
    out.height = g.height;
    out.rgb.resize(size_t(g.width) * g.height);
    std::array<uint32_t, 256> lut;
    dac_to_rgb(lut);
    if (mode_ == 0x13) {
        const uint8_t* vram = mem_.at(FarPtr{map::kGraphicsSeg, 0});
        for (size_t i = 0; i < out.rgb.size(); ++i) out.rgb[i] = lut[vram[i]];
        return true;
    }
    // Planes -> colour plane enable -> palette register -> DAC, with the
    // colour select register supplying the top DAC bits.
    std::array<uint32_t, 16> colour;
    uint8_t select = attr_[0x14];
    bool p54 = attr_[0x10] & 0x80;
    for (int c = 0; c < 16; ++c) {
        // A plane disabled in register 12h counts as 0: with 07h there, colours 8 to 15 look like
        // 0 to 7.
        uint8_t pal = attr_[c & attr_[0x12]];
        // With select 06h and palette value 14h, the index is 64h when bit 7 of register 10h is
        // set and 54h when it is clear.
        uint8_t index = uint8_t((select & 0x0C) << 4 |
                                (p54 ? (select & 0x03) << 4 | (pal & 0x0F) : (pal & 0x3F)));
        colour[c] = lut[index];
    }
    // 28000 or 38400 bytes a plane, both within kPlaneSize; at eight pixels a byte they fill
    // out.rgb exactly.
    const size_t bytes = size_t(g.width / 8) * g.height;
    vga_planar_to_rgb({planes_[0].data(), planes_[1].data(), planes_[2].data(), planes_[3].data()},
                      bytes, colour, out.rgb.data());
    return true;
}

} // namespace pc
