/*
 * Helpers the film commands share: reading a whole input into memory, reading a time given in
 * seconds, and reporting an error along with exit status 2.
 */
#include "tools/vsf/commands.h"

#include "pc/host_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>

namespace vsf {

bool read_file(const char* path, std::string& out, std::string& why) {
    if (std::strcmp(path, "-") == 0) {
        out.assign(std::istreambuf_iterator<char>(std::cin), {});
        // Set before the outcome is known; the text only means something when false is returned.
        why = "standard input broke off";
        return !std::cin.bad();
    }
    // A FIFO or a device would block; a folder opens, and only its read
    // fails.
    pc::HostFile h = pc::open_host_file(path, O_RDONLY);
    if (h.special) {
        why = std::string("it is ") + h.special + ", not a file";
        return false;
    }
    std::FILE* f = h.fd < 0 ? nullptr : fdopen(h.fd, "rb");
    if (!f) {
        why = std::strerror(h.error);
        return false;
    }
    char block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) out.append(block, n);
    const bool ok = !std::ferror(f);
    // Taken before fclose, which may change errno.
    why = std::strerror(errno);
    std::fclose(f);
    return ok;
}

std::optional<uint64_t> parse_seconds(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be a number, so "1.5s" is refused while "1.5" gives 1500000. !(v > 0)
    // also catches NaN, which from_chars accepts, and the upper bound catches infinity.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v > 0) || v > 1e6)
        return std::nullopt;
    return uint64_t(std::llround(v * 1e6));
}

int command_error(const std::string& what) {
    std::fprintf(stderr, "vsf: %s\n", what.c_str());
    return 2;
}

} // namespace vsf
