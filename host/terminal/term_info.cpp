// The terminal description through ncurses' terminfo library, kept apart
// from the decisions in term_caps.cpp, which have no terminfo to look at in
// tests.
#include "host/terminal/term_caps.h"
#include "host/terminal/term_limits.h"

#include <curses.h>
#include <string_view>
#include <term.h>
#include <unistd.h>

namespace host {

namespace {

// tigetstr's answer for a string capability: null or (char*)-1 when absent
// or not a string.
const char* string_cap(const char* name) {
    const char* s = tigetstr(name);
    return s && s != reinterpret_cast<const char*>(-1) && *s ? s : nullptr;
}

CapValue read_cap(const CapInfo& info) {
    CapValue v;
    switch (info.type) {
    case CapType::Flag:
        v.present = tigetflag(info.terminfo) > 0 || tigetnum(info.terminfo) > 0 ||
                    string_cap(info.terminfo);
        break;
    case CapType::Number: {
        const int n = tigetnum(info.terminfo);
        v.present = n >= 0;
        // Colour counts beyond 24 bits are no description of a terminal.
        v.number = n > 0 && (info.cap != Cap::Colours || n <= kMaxColours) ? n : 0;
        break;
    }
    case CapType::String:
        if (const char* s = string_cap(info.terminfo)) {
            v.present = true;
            v.string = s;
        }
        break;
    }
    return v;
}

} // namespace

std::optional<CapTable> terminfo_caps(const std::string& term) {
    if (term.empty()) return std::nullopt;
    // A description of its own, so that the process's current one (if any)
    // stays as it was.
    TERMINAL* before = cur_term;
    int status = 0;
    if (setupterm(term.c_str(), STDERR_FILENO, &status) != OK || status != 1) {
        if (cur_term != before && cur_term) del_curterm(cur_term);
        set_curterm(before);
        return std::nullopt;
    }
    CapTable t;
    for (const CapInfo& info : kCapTable) t.values[size_t(info.cap)] = read_cap(info);
    TERMINAL* ours = cur_term;
    set_curterm(before);
    del_curterm(ours);
    return t;
}

std::string expand_cap(const std::string& cap, int p1, int p2) {
    if (cap.find('%') == std::string::npos) return cap_without_delays(cap);
    const char* s = tiparm(cap.c_str(), p1, p2);
    return s ? cap_without_delays(s) : std::string();
}

} // namespace host
