/*
 * Compares the sole argument with two fixed words and yields an exit code only for those; no value
 * tells the caller to carry on.
 */
#include "apps/common/info_option.h"

#include "project_version.h"

#include <cstdio>
#include <cstring>

namespace apps {

std::optional<int> answer_info_option(const char* program, int argc, char** argv,
                                      const char* help) {
    if (argc != 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        project::print_version(program);
    } else {
        return std::nullopt;
    }
    // The flush brings out a late write error, such as a full disk, while the exit code can still
    // become 1.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace apps
