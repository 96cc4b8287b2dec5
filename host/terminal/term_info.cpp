// The terminal description through ncurses' terminfo library, kept apart
// from the decisions in term_caps.cpp, which have no terminfo to look at in
// tests.
#include "host/terminal/term_caps.h"
#include "host/terminal/term_limits.h"

#include <algorithm>
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace host {

namespace {

// tigetstr's answer for a string capability: null or (char*)-1 when absent
// or not a string.
std::string string_cap(const char* name) {
    const char* s = tigetstr(name);
    return s && s != reinterpret_cast<const char*>(-1) ? std::string(s) : std::string();
}

bool has(const char* name) {
    return !string_cap(name).empty();
}

} // namespace

TermInfoFacts terminfo_facts(const std::string& term) {
    TermInfoFacts f;
    if (term.empty()) return f;
    // A description of its own, so that the process's current one (if any)
    // stays as it was.
    TERMINAL* before = cur_term;
    int status = 0;
    if (setupterm(term.c_str(), STDERR_FILENO, &status) != OK || status != 1) {
        if (cur_term != before && cur_term) del_curterm(cur_term);
        set_curterm(before);
        return f;
    }
    f.found = true;
    f.moves_cursor = has("cup") && tigetflag("hc") <= 0;
    const int colors = tigetnum("colors");
    f.colors = colors > 0 && colors <= kMaxColours ? colors : 0;
    // RGB is a flag in some descriptions and a number or string in others.
    f.direct_colour =
        tigetflag("RGB") > 0 || tigetflag("Tc") > 0 || tigetnum("RGB") > 0 || has("RGB");
    f.bold = has("bold");
    f.blink = has("blink");
    f.reverse = has("rev");
    f.underline = has("smul");
    f.hidden = has("invis");
    f.acsc = string_cap("acsc");
    f.smacs = string_cap("smacs");
    f.rmacs = string_cap("rmacs");
    TERMINAL* ours = cur_term;
    set_curterm(before);
    del_curterm(ours);
    return f;
}

} // namespace host
