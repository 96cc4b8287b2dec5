#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

// The four planes of the 16-colour modes, plane 0 first.
using VgaPlanes = std::array<const uint8_t*, 4>;

// `bytes` bytes of each plane as eight pixels each, left to right from bit
// 7, plane p giving bit p of the colour number; `colour` holds the RGB of
// each number. With vector instructions where the processor has them.
void vga_planar_to_rgb(const VgaPlanes& planes, size_t bytes,
                       const std::array<uint32_t, 16>& colour, uint32_t* dst);

// The bytes from `from` on, without vector instructions.
void vga_planar_to_rgb_portable(const VgaPlanes& planes, size_t from, size_t bytes,
                                const std::array<uint32_t, 16>& colour, uint32_t* dst);

} // namespace pc
