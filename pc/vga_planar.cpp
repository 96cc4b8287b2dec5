#include "pc/vga_planar.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {

namespace {

// A plane byte's eight pixels, left to right from bit 7, as bit 0 of eight
// nibbles: byte k of the result holds pixels 2k (high nibble) and 2k + 1.
constexpr std::array<uint32_t, 256> kPlaneNibbles = [] {
    std::array<uint32_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int x = 0; x < 8; ++x)
            if (v & (0x80 >> x)) t[v] |= 1u << (8 * (x / 2) + (x % 2 ? 0 : 4));
    return t;
}();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// 32 pixels a step. Each plane's four bytes go to all eight dwords, dword d
// shifted so that bit 7 - d of each byte (pixel d of its eight) lands on
// the plane's bit of the colour number; one shuffle puts the numbers in
// order, three lookups give each pixel's blue, green and red, and
// interleaving them gives the pixels. The order is the one that the
// interleaving, which stays within each lane, puts back in a row.
__attribute__((target("avx2"))) size_t planar_to_rgb_avx2(const VgaPlanes& p, size_t bytes,
                                                          const std::array<uint32_t, 16>& colour,
                                                          uint32_t* dst) {
    alignas(16) uint8_t channel[3][16];
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k) channel[k][c] = uint8_t(colour[c] >> (8 * k));
    const __m256i blue = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i*)channel[0]));
    const __m256i green = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i*)channel[1]));
    const __m256i red = _mm256_broadcastsi128_si256(_mm_load_si128((const __m128i*)channel[2]));
    alignas(32) int32_t right[4][8], left[4][8];
    for (int q = 0; q < 4; ++q)
        for (int d = 0; d < 8; ++d) {
            right[q][d] = std::max(7 - d - q, 0);
            left[q][d] = std::max(q - 7 + d, 0);
        }
    __m256i to_right[4], to_left[4];
    for (int q = 0; q < 4; ++q) {
        to_right[q] = _mm256_load_si256((const __m256i*)right[q]);
        to_left[q] = _mm256_load_si256((const __m256i*)left[q]);
    }
    // Lane byte j of the result: pixel x of the 32, from byte x / 8 of
    // dword x % 8.
    alignas(32) uint8_t from[32];
    for (int j = 0; j < 32; ++j) {
        int k = j % 16, x = k / 4 * 8 + j / 16 * 4 + k % 4;
        from[j] = uint8_t(x % 4 * 4 + x / 8);
    }
    const __m256i order = _mm256_load_si256((const __m256i*)from);
    const __m256i zero = _mm256_setzero_si256();
    size_t b = 0;
    for (; b + 4 <= bytes; b += 4, dst += 32) {
        __m256i index = zero;
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            uint32_t four;
            std::memcpy(&four, p[q] + b, 4);
            __m256i v = _mm256_srlv_epi32(_mm256_set1_epi32(int(four)), to_right[q]);
            if (q > 0) v = _mm256_sllv_epi32(v, to_left[q]);
            index = _mm256_or_si256(index, _mm256_and_si256(v, _mm256_set1_epi8(char(1 << q))));
        }
        index = _mm256_shuffle_epi8(index, order);
        __m256i bl = _mm256_shuffle_epi8(blue, index);
        __m256i gr = _mm256_shuffle_epi8(green, index);
        __m256i rd = _mm256_shuffle_epi8(red, index);
        __m256i bg_lo = _mm256_unpacklo_epi8(bl, gr), bg_hi = _mm256_unpackhi_epi8(bl, gr);
        __m256i r_lo = _mm256_unpacklo_epi8(rd, zero), r_hi = _mm256_unpackhi_epi8(rd, zero);
        auto* out = reinterpret_cast<__m256i*>(dst);
        _mm256_storeu_si256(out, _mm256_unpacklo_epi16(bg_lo, r_lo));
        _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(bg_lo, r_lo));
        _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi16(bg_hi, r_hi));
        _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi16(bg_hi, r_hi));
    }
    return b;
}
#endif

} // namespace

void vga_planar_to_rgb_portable(const VgaPlanes& p, size_t from, size_t bytes,
                                const std::array<uint32_t, 16>& colour, uint32_t* dst) {
    // Two pixels at a time: their colour numbers as one byte (the left one
    // high) pick both pixels' RGB at once.
    std::array<uint64_t, 256> pair;
    for (int i = 0; i < 256; ++i) {
        uint32_t two[2] = {colour[i >> 4], colour[i & 15]};
        std::memcpy(&pair[i], two, sizeof two);
    }
    for (size_t b = from; b < bytes; ++b) {
        uint32_t nibbles = kPlaneNibbles[p[0][b]] | kPlaneNibbles[p[1][b]] << 1 |
                           kPlaneNibbles[p[2][b]] << 2 | kPlaneNibbles[p[3][b]] << 3;
        for (int k = 0; k < 4; ++k) {
            uint64_t two = pair[(nibbles >> (8 * k)) & 0xFF];
            std::memcpy(dst + 8 * b + 2 * k, &two, sizeof two);
        }
    }
}

void vga_planar_to_rgb(const VgaPlanes& p, size_t bytes, const std::array<uint32_t, 16>& colour,
                       uint32_t* dst) {
    size_t done = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) done = planar_to_rgb_avx2(p, bytes, colour, dst);
#endif
    vga_planar_to_rgb_portable(p, done, bytes, colour, dst);
}

} // namespace pc
