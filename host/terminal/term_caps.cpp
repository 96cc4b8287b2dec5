/*
 * Works out what may be sent to a terminal from its terminfo table, the environment and the
 * colours it proved. term_caps() brings these together: it copies the table, lets colour_depth()
 * settle the colours, then adds or drops entries so that later code need only ask whether a
 * capability is present. colour_proof_wanted() tells beforehand whether proof is worth getting,
 * and nearest_palette_colour() maps 24-bit colours for terminals with 256.
 */
#include "host/terminal/term_caps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace host {

namespace {

// %i makes both parameters count from 1, and the row comes first: row 2, column 4 gives 3;5 before
// the H.
constexpr std::string_view kAnsiCup = "\x1b[%i%p1%d;%p2%dH";

bool says_utf8(std::string_view locale) {
    std::string lower(locale);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The levels of the 256-colour palette's cube, 16 + 36 r + 6 g + b, and of
// its grey ramp, 232 + i for 8 + 10 i.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The square is enough for comparing, so no root is taken.
int distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and 135 and
// gives index 1.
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
                // The loop's own ++i then steps past the '>'. A "$<" that is never closed is
                // copied as text.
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

namespace {

// Names must match exactly, case included; for others the callers fall back on their next source.
std::optional<ColourDepth> named_depth(std::string_view name) {
    struct Named {
        std::string_view name;
        ColourDepth depth;
    };
    static constexpr Named kNamed[] = {
        {"24bit", ColourDepth::Direct}, {"truecolor", ColourDepth::Direct},
        {"256", ColourDepth::Cube256},  {"16", ColourDepth::Ansi16},
        {"8", ColourDepth::Ansi8},      {"1", ColourDepth::None},
    };
    for (const Named& n : kNamed)
        if (n.name == name) return n.depth;
    return std::nullopt;
}

bool direct_by_word(const CapTable& terminfo, const TermEnv& env) {
    return (env.colorterm && named_depth(*env.colorterm) == ColourDepth::Direct) ||
           terminfo.has(Cap::Rgb) || terminfo.has(Cap::TrueColour);
}

bool stays_as_described(const TermEnv& env) {
    return env.term == "linux" || env.term.starts_with("vt");
}

// Counts between the steps round down, so 88 colours become Ansi16. A missing count reads as 0 and
// gives None.
ColourDepth depth_of(int colours) {
    return colours >= 256  ? ColourDepth::Cube256
           : colours >= 16 ? ColourDepth::Ansi16
           : colours >= 8  ? ColourDepth::Ansi8
                           : ColourDepth::None;
}

} // namespace

ColourDepth colour_depth(const CapTable& terminfo, const TermEnv& env, const ColourProof& proof) {
    if (env.depth)
        if (auto named = named_depth(*env.depth)) return *named;
    if (direct_by_word(terminfo, env)) return ColourDepth::Direct;
    const ColourDepth described = depth_of(terminfo.number(Cap::Colours));
    if (stays_as_described(env)) return described;
    if (proof.direct) return ColourDepth::Direct;
    // std::max relies on ColourDepth being declared from poorest to richest. Described 8 and
    // proved 256 give Cube256; a proof of 0 leaves the description as it is.
    return std::max(described, depth_of(proof.colours));
}

bool colour_proof_wanted(const CapTable& terminfo, const TermEnv& env) {
    // These are the cases where colour_depth() returns before it looks at the proof, so the two
    // functions must change together.
    if ((env.depth && named_depth(*env.depth)) || direct_by_word(terminfo, env) ||
        stays_as_described(env))
        return false;
    return env.tmux || terminfo.number(Cap::Colours) < 256;
}

TermCaps term_caps(const std::optional<CapTable>& terminfo, const TermEnv& env,
                   const ColourProof& proof) {
    TermCaps caps;
    caps.caps = terminfo.value_or(CapTable{});
    // A reference, not a copy: what is set or dropped in caps.caps below shows through t as well.
    const CapTable& t = caps.caps;
    caps.addressable = terminfo && t.has(Cap::MoveCursor) && !t.has(Cap::Hardcopy);
    // Delays are removed first, so a cup that differs from ANSI's only by padding still counts.
    caps.ansi_cup = cap_without_delays(t.string(Cap::MoveCursor)) == kAnsiCup;
    caps.colours = colour_depth(t, env, proof);
    caps.linux_console = env.term == "linux";
    // The console's own cursor sizes, which its description leaves out:
    // DECSCUSR's blinking block (1) as the full cell, anything else as its
    // underline.
    if (caps.linux_console && !t.has(Cap::CursorShape)) {
        caps.caps.set(Cap::CursorShape, "\x1b[?%?%p1%{1}%=%t6%e2%;c");
        caps.caps.set(Cap::CursorShapeReset, "\x1b[?0c");
    }
    caps.utf8 = says_utf8(env.locale);
    // Both switches are needed, or the terminal could be left in the alternate set. With AcsOn
    // dropped, has_acs() is false for every character.
    if (caps.utf8 || !t.has(Cap::AcsOn) || !t.has(Cap::AcsOff)) {
        caps.caps.drop(Cap::AcsOn);
        caps.caps.drop(Cap::AcsOff);
    } else {
        const std::string& acsc = t.string(Cap::AcsChars);
        // acsc holds pairs, the VT100 character and then the terminal's byte for it; an odd last
        // byte is ignored. The test below keeps the index inside the 128 entries of acs.
        for (size_t i = 0; i + 1 < acsc.size(); i += 2)
            if (uint8_t(acsc[i]) < 128) caps.acs[uint8_t(acsc[i])] = acsc[i + 1];
    }
    return caps;
}

TermEnv term_env_from_process() {
    TermEnv env;
    if (const char* t = std::getenv("TERM")) env.term = t;
    if (const char* c = std::getenv("COLORTERM")) env.colorterm = c;
    if (const char* d = std::getenv("FARBTIEFE")) env.depth = d;
    const char* tmux = std::getenv("TMUX");
    env.tmux = tmux && *tmux;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        // An empty variable is passed over like an unset one, so an empty LC_ALL does not hide
        // LANG.
        if (v && *v) {
            env.locale = v;
            break;
        }
    }
    return env;
}

uint8_t nearest_palette_colour(uint32_t rgb) {
    const int r = int(rgb >> 16) & 0xFF, g = int(rgb >> 8) & 0xFF, b = int(rgb) & 0xFF;
    const int ri = nearest_level(r), gi = nearest_level(g), bi = nearest_level(b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cube_distance = distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
    // Adding 5 rounds to the nearest step. White gives (255 - 8 + 5) / 10 = 25, which the clamp
    // brings back to 23, the last grey.
    const int grey_index = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
    const int grey = 8 + 10 * grey_index;
    // The cube wins ties. For 808080h it offers level 135 at distance 3 * 49 = 147, while grey 12
    // is 8 + 120 = 128 exactly, so the result is 244.
    return uint8_t(distance(r, g, b, grey, grey, grey) < cube_distance ? 232 + grey_index : cube);
}

} // namespace host
