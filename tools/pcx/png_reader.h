#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcx {

// A true-colour picture: red, green, blue bytes a pixel, rows top to bottom.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    uint32_t at(size_t i) const {
        return uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
};

// Any PNG as 8-bit RGB; transparency is laid over black. Null with a reason
// in `error` when the file cannot be read (then `unreadable` is set) or is
// no PNG this reads.
std::optional<RgbImage> read_png(const std::string& path, std::string& error, bool& unreadable);

} // namespace pcx
