/*
 * Holds a static table of programs and finds one by its full name in any case, so WAEHLE matches
 * and WAEHLE.EXE does not.
 */
#include "apps/pcrun/programs.h"

#include "keyprompt/waehle.h"
#include "player/core/vsplay.h"
#include "slideshow/diaschau.h"

#include <algorithm>
#include <cctype>
#include <span>

namespace pcrun {

namespace {
constexpr Program kPrograms[] = {
    {"waehle", waehle_main},
    {"diaschau", diaschau_main},
    {"vsplay", vsplay_main},
};
} // namespace

std::span<const Program> programs() {
    return kPrograms;
}

const Program* find_program(std::string_view name) {
    for (const auto& p : kPrograms) {
        std::string_view n = p.name;
        // The sizes must agree first, because std::equal reads as many characters from name as n
        // has.
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                // The casts keep a negative char out of tolower, which is undefined for it.
                return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
            }))
            return &p;
    }
    return nullptr;
}

} // namespace pcrun
