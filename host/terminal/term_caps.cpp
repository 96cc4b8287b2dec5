/*
 * Decides what may be sent to the terminal, from its terminfo facts and the environment, and maps
 * RGB colours to the 256-colour palette. The decision itself is a pure function of its two
 * arguments; the process variants gather those from the environment and the terminfo lookup and
 * pass them in.
 */
#include "host/terminal/term_caps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace host {

namespace {

// Case is folded first, so de_DE.UTF-8 and de_DE.utf8 both match.
bool says_utf8(std::string_view locale) {
    std::string lower(locale);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The levels of the 256-colour palette's cube, 16 + 36 r + 6 g + b, and of
// its grey ramp, 232 + i for 8 + 10 i.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// The strict comparison leaves a tie with the lower level: 115 is 20 away from both 95 and 135 and
// gives index 1.
int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
    return best;
}

} // namespace

TermCaps term_caps(const TermInfoFacts& info, const TermEnv& env) {
    TermCaps caps;
    caps.addressable = info.found && info.moves_cursor;
    const bool truecolor_env =
        env.colorterm && (*env.colorterm == "truecolor" || *env.colorterm == "24bit");
    if (info.direct_colour || truecolor_env) {
        caps.colours = ColourDepth::Direct;
    } else if (info.colors >= 256) {
        caps.colours = ColourDepth::Cube256;
    } else if (info.colors >= 16) {
        caps.colours = ColourDepth::Ansi16;
    } else if (info.colors >= 8) {
        caps.colours = ColourDepth::Ansi8;
    } else {
        caps.colours = ColourDepth::None;
    }
    caps.bold = info.bold;
    caps.blink = info.blink;
    caps.reverse = info.reverse;
    caps.underline = info.underline;
    caps.hidden = info.hidden;
    caps.linux_console = env.term == "linux";
    caps.utf8 = says_utf8(env.locale);
    // Both switches are required, since a set that could not be left again would garble plain
    // text. Otherwise smacs stays empty and has_acs() is false for every character.
    if (!caps.utf8 && !info.smacs.empty() && !info.rmacs.empty()) {
        caps.smacs = info.smacs;
        caps.rmacs = info.rmacs;
        // An odd last byte has no partner and is dropped; the test below 128 keeps the index
        // inside the table.
        for (size_t i = 0; i + 1 < info.acsc.size(); i += 2)
            if (uint8_t(info.acsc[i]) < 128) caps.acs[uint8_t(info.acsc[i])] = info.acsc[i + 1];
    }
    return caps;
}

TermEnv term_env_from_process() {
    TermEnv env;
    if (const char* t = std::getenv("TERM")) env.term = t;
    if (const char* c = std::getenv("COLORTERM")) env.colorterm = c;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string is passed over like an unset one.
        if (v && *v) {
            env.locale = v;
            break;
        }
    }
    return env;
}

TermCaps term_caps_from_process() {
    const TermEnv env = term_env_from_process();
    return term_caps(terminfo_facts(env.term), env);
}

uint8_t nearest_palette_colour(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    const int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
    // Adding 5 before the division rounds to the nearest step. For 0x808080 the mean is 128 and
    // (128 - 8 + 5) / 10 = 12, which is grey 128 exactly, while the cube's nearest is 135 in each
    // channel; the result is 232 + 12 = 244. The clamp holds near-white to the last step, 23.
    const int grey_index = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * grey_index;
    // On equal distance the cube entry is taken.
    return uint8_t(distance(r, g, b, grey, grey, grey) < cube_distance ? 232 + grey_index : cube);
}

} // namespace host
