/*
 * Keeps PC memory as one byte array and reaches it two ways. Word and far pointer accesses are
 * built from read8 and write8, low byte first, and wrap at kSize. The block calls work on the
 * array directly: copy_in, copy_out and fill clip at the end of memory, while move_forward wraps
 * offsets within their segments.
 */
#include "pc/memory.h"

#include <cstring>

namespace pc {

Memory::Memory() : bytes_(kSize, 0) {}

void Memory::clear() {
    std::memset(bytes_.data(), 0, bytes_.size());
}

uint16_t Memory::read16(uint32_t a) const {
    return uint16_t(read8(a) | (read8(a + 1) << 8));
}

void Memory::write16(uint32_t a, uint16_t v) {
    write8(a, uint8_t(v));
    write8(a + 1, uint8_t(v >> 8));
}

uint32_t Memory::read32(uint32_t a) const {
    return read16(a) | (uint32_t(read16(a + 2)) << 16);
}

void Memory::write32(uint32_t a, uint32_t v) {
    write16(a, uint16_t(v));
    write16(a + 2, uint16_t(v >> 16));
}

void Memory::write_far(FarPtr p, FarPtr v) {
    write16(p, v.off);
    write16(p + 2, v.seg);
}

void Memory::move_forward(FarPtr dst, FarPtr src, size_t n) {
    while (n > 0) {
        // Each piece stops where either offset would wrap. With dst at offset FFF0h, src at 0 and
        // n = 20h, two pieces of 10h go.
        const size_t piece = std::min({n, span(dst, n).size(), span(src, n).size()});
        uint8_t* d = bytes_.data() + dst.linear();
        const uint8_t* s = bytes_.data() + src.linear();
        // Here memmove would preserve the source, but a byte loop must repeat it: with d = s + 1
        // the first byte fills the piece.
        if (d > s && d < s + piece) {
            for (size_t i = 0; i < piece; ++i) d[i] = s[i];
        } else {
            std::memmove(d, s, piece);
        }
        // A full 10000h piece casts to 0, which is right: the offset wraps back to itself.
        dst = dst + uint16_t(piece);
        src = src + uint16_t(piece);
        n -= piece;
    }
}

void Memory::copy_in(FarPtr dst, const void* src, size_t n) {
    uint32_t a = dst.linear();
    if (n == 0 || a >= kSize) return;
    // Clipped by linear address, so a block may run past its segment's end.
    if (n > kSize - a) n = kSize - a;
    std::memcpy(bytes_.data() + a, src, n);
}

void Memory::copy_out(void* dst, FarPtr src, size_t n) const {
    uint32_t a = src.linear();
    if (n == 0 || a >= kSize) return;
    if (n > kSize - a) n = kSize - a;
    std::memcpy(dst, bytes_.data() + a, n);
}

void Memory::fill(FarPtr dst, uint8_t v, size_t n) {
    uint32_t a = dst.linear();
    if (n == 0 || a >= kSize) return;
    if (n > kSize - a) n = kSize - a;
    std::memset(bytes_.data() + a, v, n);
}

} // namespace pc
