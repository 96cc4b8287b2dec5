#pragma once
#include "host/terminal/term_caps.h"

#include <cstdint>
#include <string>

namespace host {

// The terminal's graphic rendition as this host sets it. Colours are in the
// terminal's own terms: an ANSI colour 0-15, a palette index 16-255, or
// kDirect | 0xRRGGBB; kDefault is the terminal's own colour.
struct Rendition {
    static constexpr int kDefault = -1;
    static constexpr int kDirect = 1 << 24;
    int fg = kDefault, bg = kDefault;
    bool bold = false, blink = false, underline = false, reverse = false, hidden = false;
    bool operator==(const Rendition&) const = default;
};

// How PC attribute `attr` (bits 0-3 foreground, 4-6 background, 7 blink)
// is shown on a terminal with `caps`. A monochrome adapter's attributes are
// underline, bright, reverse and hidden in the terminal's own colours.
Rendition rendition_for(uint8_t attr, const TermCaps& caps, bool mono);

// Appends the shortest SGR sequence that takes the terminal from `from`
// (null: unknown) to `to`: only the parts that differ, or a reset and the
// parts `to` needs, whichever is shorter. Nothing when they are equal.
void append_rendition(std::string& out, const Rendition* from, const Rendition& to,
                      const TermCaps& caps);

// The sequence that shows `attr` set afresh from the terminal's defaults.
void append_sgr(std::string& out, uint8_t attr, const TermCaps& caps, bool mono);

} // namespace host
