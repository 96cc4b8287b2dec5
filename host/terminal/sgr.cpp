#include "host/terminal/sgr.h"

#include <cstdlib>
#include <string_view>

namespace host {

namespace {

constexpr uint32_t kVga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The PC numbers its colours blue, green, red from bit 0; ANSI red, green,
// blue.
int ansi_index(uint8_t pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

void append_rgb(std::string& out, int layer, uint32_t rgb) {
    out += ';';
    out += std::to_string(layer);
    out += ";2;";
    out += std::to_string((rgb >> 16) & 0xFF);
    out += ';';
    out += std::to_string((rgb >> 8) & 0xFF);
    out += ';';
    out += std::to_string(rgb & 0xFF);
}

void append_colours(std::string& out, uint8_t attr, const TerminalKind& kind) {
    uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (kind.truecolor) {
        append_rgb(out, 38, kVga[fg]);
        append_rgb(out, 48, kVga[bg]);
        return;
    }
    if (fg < 8) {
        out += ';' + std::to_string(30 + ansi_index(fg));
    } else if (kind.linux_console) {
        out += ";1;" + std::to_string(30 + ansi_index(fg & 7));
    } else {
        out += ';' + std::to_string(90 + ansi_index(fg & 7));
    }
    out += ';' + std::to_string(40 + ansi_index(bg));
}

void append_mono(std::string& out, uint8_t attr) {
    uint8_t fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    if (fg == 0 && bg == 7) {
        out += ";7";
        return;
    }
    if (fg == 0 && bg == 0) {
        out += ";8";
        return;
    }
    if (attr & 0x08) out += ";1";
    if (fg == 1) out += ";4";
}

} // namespace

TerminalKind TerminalKind::from_environment() {
    TerminalKind kind;
    const char* colorterm = std::getenv("COLORTERM");
    if (colorterm) {
        std::string_view c = colorterm;
        kind.truecolor = c == "truecolor" || c == "24bit";
    }
    const char* term = std::getenv("TERM");
    kind.linux_console = term && std::string_view(term) == "linux";
    return kind;
}

uint32_t vga_colour(uint8_t index) {
    return kVga[index & 0x0F];
}

void append_sgr(std::string& out, uint8_t attr, const TerminalKind& kind, bool mono) {
    out += "\x1b[0";
    if (mono) {
        append_mono(out, attr);
    } else {
        append_colours(out, attr, kind);
    }
    if (attr & 0x80) out += ";5";
    out += 'm';
}

} // namespace host
