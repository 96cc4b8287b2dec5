#pragma once
#include <cstdint>
#include <string>

namespace host {

// What the terminal understands beyond the common VT100 subset.
struct TerminalKind {
    bool truecolor = false;     // 38;2;r;g;b
    bool linux_console = false; // bright colours through bold, its own cursor shapes

    // From COLORTERM and TERM.
    static TerminalKind from_environment();
};

// The VGA's 16 text colours as 0xRRGGBB.
uint32_t vga_colour(uint8_t index);

// Appends the SGR sequence that shows PC attribute `attr` (bits 0-3
// foreground, 4-6 background, 7 blink), set afresh from the terminal's
// defaults. A monochrome adapter's attributes are underline, bright, reverse
// and hidden in the terminal's own colours.
void append_sgr(std::string& out, uint8_t attr, const TerminalKind& kind, bool mono);

} // namespace host
