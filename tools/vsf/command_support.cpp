/*
 * Holds the helpers the commands share; parse_seconds accepts a string only if the number fills it
 * entirely, so "2.5" gives 2500000 and "2.5s" gives nothing.
 */
#include "tools/vsf/commands.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vsf {

std::optional<uint64_t> parse_seconds(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Written as !(v > 0) so that NaN is refused too.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v > 0) || v > 1e6)
        return std::nullopt;
    return uint64_t(std::llround(v * 1e6));
}

int command_error(const std::string& what) {
    std::fprintf(stderr, "vsf: %s\n", what.c_str());
    return 2;
}

} // namespace vsf
