#include "host/terminal/term_caps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace host {

namespace {

constexpr std::string_view kAnsiCup = "\x1b[%i%p1%d;%p2%dH";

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

int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
    return best;
}

} // namespace

std::string cap_without_delays(std::string_view cap) {
    std::string out;
    for (size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
            const size_t end = cap.find('>', i);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += cap[i];
    }
    return out;
}

CapTable ansi_cap_table() {
    CapTable t;
    t.set(Cap::MoveCursor, std::string(kAnsiCup));
    t.set(Cap::Colours, 16);
    t.set(Cap::Bold, "\x1b[1m");
    t.set(Cap::Blink, "\x1b[5m");
    t.set(Cap::Reverse, "\x1b[7m");
    t.set(Cap::Underline, "\x1b[4m");
    t.set(Cap::Hidden, "\x1b[8m");
    t.set(Cap::CursorShape, "\x1b[%p1%d q");
    t.set(Cap::CursorShapeReset, "\x1b[0 q");
    return t;
}

TermCaps term_caps(const std::optional<CapTable>& terminfo, const TermEnv& env) {
    TermCaps caps;
    caps.caps = terminfo.value_or(CapTable{});
    const CapTable& t = caps.caps;
    caps.addressable = terminfo && t.has(Cap::MoveCursor) && !t.has(Cap::Hardcopy);
    caps.ansi_cup = cap_without_delays(t.string(Cap::MoveCursor)) == kAnsiCup;
    const bool truecolor_env =
        env.colorterm && (*env.colorterm == "truecolor" || *env.colorterm == "24bit");
    const int colors = t.number(Cap::Colours);
    if (t.has(Cap::Rgb) || t.has(Cap::TrueColour) || truecolor_env) {
        caps.colours = ColourDepth::Direct;
    } else if (colors >= 256) {
        caps.colours = ColourDepth::Cube256;
    } else if (colors >= 16) {
        caps.colours = ColourDepth::Ansi16;
    } else if (colors >= 8) {
        caps.colours = ColourDepth::Ansi8;
    } else {
        caps.colours = ColourDepth::None;
    }
    caps.linux_console = env.term == "linux";
    // The console's own cursor sizes, which its description leaves out:
    // DECSCUSR's blinking block (1) as the full cell, anything else as its
    // underline.
    if (caps.linux_console && !t.has(Cap::CursorShape)) {
        caps.caps.set(Cap::CursorShape, "\x1b[?%?%p1%{1}%=%t6%e2%;c");
        caps.caps.set(Cap::CursorShapeReset, "\x1b[?0c");
    }
    caps.utf8 = says_utf8(env.locale);
    if (caps.utf8 || !t.has(Cap::AcsOn) || !t.has(Cap::AcsOff)) {
        caps.caps.drop(Cap::AcsOn);
        caps.caps.drop(Cap::AcsOff);
    } else {
        const std::string& acsc = t.string(Cap::AcsChars);
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            if (uint8_t(acsc[i]) < 128) caps.acs[uint8_t(acsc[i])] = acsc[i + 1];
    }
    return caps;
}

TermEnv term_env_from_process() {
    TermEnv env;
    if (const char* t = std::getenv("TERM")) env.term = t;
    if (const char* c = std::getenv("COLORTERM")) env.colorterm = c;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            env.locale = v;
            break;
        }
    }
    return env;
}

TermCaps term_caps_from_process() {
    const TermEnv env = term_env_from_process();
    return term_caps(terminfo_caps(env.term), env);
}

uint8_t nearest_palette_colour(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    const int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
    const int grey_index = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * grey_index;
    return uint8_t(distance(r, g, b, grey, grey, grey) < cube_distance ? 232 + grey_index : cube);
}

} // namespace host
