#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The terminal capabilities this host uses: its name here, its name in
// terminfo, its type. A capability is one line here and the code that uses
// it; the terminfo reader and the table of values follow from the list.
// RGB is a flag in some descriptions and a number or string in others: a
// flag counts as present in any of these forms.
#define HOST_TERM_CAPS(X)                                                                          \
    X(MoveCursor, "cup", String)                                                                   \
    X(Hardcopy, "hc", Flag)                                                                        \
    X(Colours, "colors", Number)                                                                   \
    X(Rgb, "RGB", Flag)                                                                            \
    X(TrueColour, "Tc", Flag)                                                                      \
    X(Bold, "bold", String)                                                                        \
    X(Blink, "blink", String)                                                                      \
    X(Reverse, "rev", String)                                                                      \
    X(Underline, "smul", String)                                                                   \
    X(Hidden, "invis", String)                                                                     \
    X(AcsChars, "acsc", String)                                                                    \
    X(AcsOn, "smacs", String)                                                                      \
    X(AcsOff, "rmacs", String)                                                                     \
    X(CursorShape, "Ss", String)                                                                   \
    X(CursorShapeReset, "Se", String)

enum class Cap : uint8_t {
#define HOST_TERM_CAP_ENUM(name, terminfo, type) name,
    HOST_TERM_CAPS(HOST_TERM_CAP_ENUM)
#undef HOST_TERM_CAP_ENUM
};

enum class CapType : uint8_t { Flag, Number, String };

struct CapInfo {
    Cap cap;
    const char* terminfo;
    CapType type;
};

inline constexpr CapInfo kCapTable[] = {
#define HOST_TERM_CAP_INFO(name, terminfo, type) {Cap::name, terminfo, CapType::type},
    HOST_TERM_CAPS(HOST_TERM_CAP_INFO)
#undef HOST_TERM_CAP_INFO
};
inline constexpr size_t kCapCount = std::size(kCapTable);

// One capability's value: present or not, and its number or string.
struct CapValue {
    bool present = false;
    int number = 0;
    std::string string;
};

// A value for each capability, indexed by Cap.
struct CapTable {
    std::array<CapValue, kCapCount> values;

    bool has(Cap c) const { return values[size_t(c)].present; }
    int number(Cap c) const { return values[size_t(c)].number; }
    const std::string& string(Cap c) const { return values[size_t(c)].string; }
    void set(Cap c, std::string s) { values[size_t(c)] = {true, 0, std::move(s)}; }
    void set(Cap c, int n) { values[size_t(c)] = {true, n, {}}; }
    void set(Cap c) { values[size_t(c)] = {true, 0, {}}; }
    void drop(Cap c) { values[size_t(c)] = {}; }
};

// The capabilities of a terminal that speaks the ANSI sequences as xterm
// does: what a TermCaps has before anything is known.
CapTable ansi_cap_table();

// The environment beside terminfo.
struct TermEnv {
    std::string term;                     // $TERM, empty when unset
    std::optional<std::string> colorterm; // $COLORTERM
    std::string locale;                   // the first set of LC_ALL, LC_CTYPE, LANG
    std::optional<std::string> depth;     // $FARBTIEFE: the user's own colour depth
    bool tmux = false;                    // $TMUX is set: inside a tmux pane
};

// What the terminal proved of its colours by its answers (or tmux of the
// terminal it passes colours on to).
struct ColourProof {
    bool direct = false; // 24-bit colour
    int colours = 0;     // as many colours at least, 0 unknown
    bool operator==(const ColourProof&) const = default;
};

enum class ColourDepth : uint8_t {
    None,    // no colour: brightness and reverse video only
    Ansi8,   // SGR 30-37/40-47, bright foreground through bold
    Ansi16,  // also SGR 90-97
    Cube256, // 38;5;n into the 6x6x6 cube and the grey ramp
    Direct,  // 38;2;r;g;b
};

// The colour depth: FARBTIEFE where it names one (24bit or truecolor, 256,
// 16, 8, 1), else 24-bit where COLORTERM says truecolor or 24bit or terminfo
// RGB or Tc, else what terminfo's colors says, raised to what the terminal
// proved it has. The Linux console and the VT100s stay as terminfo has
// them.
ColourDepth colour_depth(const CapTable& terminfo, const TermEnv& env, const ColourProof& proof);

// Whether the terminal's answers (or tmux's) could change the depth.
bool colour_proof_wanted(const CapTable& terminfo, const TermEnv& env);

// What the escape sequence writer may send: the capability table, and what
// detection made of it and of the environment.
struct TermCaps {
    CapTable caps = ansi_cap_table();
    bool addressable = true; // the cursor can be put anywhere: a full screen can be shown
    bool ansi_cup = true;    // cup is ANSI's CUP, whose short forms then serve
    ColourDepth colours = ColourDepth::Ansi16;
    bool linux_console = false; // the Linux console's font and cursor
    bool utf8 = true;
    // Without UTF-8, for each VT100 line-drawing character ('j', 'q', ...)
    // the terminal's byte for it in its alternate set, 0 where it has none.
    std::array<char, 128> acs{};

    bool has(Cap c) const { return caps.has(c); }
    const std::string& string(Cap c) const { return caps.string(c); }
    bool has_acs(char vt100) const {
        return has(Cap::AcsOn) && uint8_t(vt100) < 128 && acs[uint8_t(vt100)] != 0;
    }
};

// The capabilities of a terminal from its description (none: $TERM has
// none), the environment and the terminal's answers: the colour depth as
// colour_depth() says, UTF-8 where the locale's name says so, the alternate
// character set only without UTF-8.
TermCaps term_caps(const std::optional<CapTable>& terminfo, const TermEnv& env,
                   const ColourProof& proof = {});

// The capabilities terminfo holds for `term` (ncurses' database), none when
// it has no description of it.
std::optional<CapTable> terminfo_caps(const std::string& term);

// A string capability with its parameters filled in, delays left out.
std::string expand_cap(const std::string& cap, int p1 = 0, int p2 = 0);

// `cap` without its delays ($<5>, $<2*/>), which are for terminals of a baud
// rate: nothing waits for them here.
std::string cap_without_delays(std::string_view cap);

// TERM, COLORTERM, FARBTIEFE, TMUX and the locale variables of this
// process.
TermEnv term_env_from_process();

// The colour of the 256-colour palette (16-255: the 6x6x6 cube and the grey
// ramp, never the terminal's own first 16) nearest to `rgb`.
uint8_t nearest_palette_colour(uint32_t rgb);

} // namespace host
