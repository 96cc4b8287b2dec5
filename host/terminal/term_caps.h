#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// What the terminal description (terminfo) of $TERM says, as far as the
// screen writer cares.
struct TermInfoFacts {
    bool found = false;         // $TERM has a description
    bool moves_cursor = false;  // cup, and not a hardcopy terminal
    int colors = 0;             // colors; 0 when absent
    bool direct_colour = false; // RGB or Tc: 24-bit colour
    bool bold = false, blink = false, reverse = false, underline = false, hidden = false;
    std::string acsc;         // pairs: VT100 line-drawing character, the terminal's
    std::string smacs, rmacs; // alternate character set in and out
};

// The environment beside terminfo.
struct TermEnv {
    std::string term;                     // $TERM, empty when unset
    std::optional<std::string> colorterm; // $COLORTERM
    std::string locale;                   // the first set of LC_ALL, LC_CTYPE, LANG
};

enum class ColourDepth : uint8_t {
    None,    // no colour: brightness and reverse video only
    Ansi8,   // SGR 30-37/40-47, bright foreground through bold
    Ansi16,  // also SGR 90-97
    Cube256, // 38;5;n into the 6x6x6 cube and the grey ramp
    Direct,  // 38;2;r;g;b
};

// What the screen writer may send.
struct TermCaps {
    bool addressable = true; // the cursor can be put anywhere: a full screen can be shown
    ColourDepth colours = ColourDepth::Ansi16;
    bool bold = true, blink = true, reverse = true, underline = true, hidden = true;
    bool linux_console = false; // its own cursor shape sequences
    bool utf8 = true;
    // Without UTF-8: the alternate character set's switches and, for each
    // VT100 line-drawing character ('j', 'q', ...), the terminal's byte for
    // it, 0 where it has none.
    std::string smacs, rmacs;
    std::array<char, 128> acs{};

    bool has_acs(char vt100) const {
        return !smacs.empty() && uint8_t(vt100) < 128 && acs[uint8_t(vt100)] != 0;
    }
};

// The capabilities of a terminal from its description and the environment:
// 24-bit colour where terminfo says RGB or Tc or COLORTERM says truecolor or
// 24bit, else the 256-colour palette where colors is 256 or more, else 16 or 8
// colours; UTF-8 where the locale's name says so.
TermCaps term_caps(const TermInfoFacts& info, const TermEnv& env);

// The facts terminfo holds for `term` (ncurses' database).
TermInfoFacts terminfo_facts(const std::string& term);

// TERM, COLORTERM and the locale variables of this process.
TermEnv term_env_from_process();

// For a terminal host: terminfo and the environment of this process.
TermCaps term_caps_from_process();

// The colour of the 256-colour palette (16-255: the 6x6x6 cube and the grey
// ramp, never the terminal's own first 16) nearest to `rgb`.
uint8_t nearest_palette_colour(uint32_t rgb);

} // namespace host
