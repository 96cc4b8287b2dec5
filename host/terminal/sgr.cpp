#include "host/terminal/sgr.h"

#include "host/terminal/term_writer.h"
#include "host/text_colours.h"

namespace host {

namespace {

// The PC numbers its colours blue, green, red from bit 0; ANSI red, green,
// blue.
int ansi_index(uint8_t pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

int luminance(uint32_t rgb) {
    return int((rgb >> 16) & 0xFF) * 3 + int((rgb >> 8) & 0xFF) * 6 + int(rgb & 0xFF);
}

int colour_for(uint8_t pc, const TermCaps& caps) {
    const uint32_t rgb = kTextColours[pc & 0x0F];
    switch (caps.colours) {
    case ColourDepth::Direct:
        return Rendition::kDirect | int(rgb);
    case ColourDepth::Cube256:
        return nearest_palette_colour(rgb);
    default:
        return ansi_index(pc);
    }
}

void append_colour(std::string& out, bool background, int colour) {
    const char* layer = background ? "4" : "3";
    if (colour == Rendition::kDefault) {
        out += layer;
        out += '9';
    } else if (colour & Rendition::kDirect) {
        // Never a palette index, however short: themes redefine even the
        // cube's black and white.
        const int rgb = colour & 0xFFFFFF;
        out += layer;
        out += "8;2;" + std::to_string(rgb >> 16) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
               std::to_string(rgb & 0xFF);
    } else if (colour >= 16) {
        out += layer;
        out += "8;5;" + std::to_string(colour);
    } else if (colour >= 8) {
        out += background ? "10" : "9";
        out += char('0' + colour - 8);
    } else {
        out += layer;
        out += char('0' + colour);
    }
}

// The parameters that turn `to`'s parts on, starting from the defaults.
void append_from_reset(std::string& p, const Rendition& to) {
    auto add = [&](const char* s) {
        p += ';';
        p += s;
    };
    if (to.bold) add("1");
    if (to.underline) add("4");
    if (to.blink) add("5");
    if (to.reverse) add("7");
    if (to.hidden) add("8");
    if (to.fg != Rendition::kDefault) p += ';', append_colour(p, false, to.fg);
    if (to.bg != Rendition::kDefault) p += ';', append_colour(p, true, to.bg);
}

// The parameters that change what differs; false when a part cannot be
// turned off on its own on this terminal.
bool append_changes(std::string& p, const Rendition& from, const Rendition& to,
                    const TermCaps& caps) {
    // Terminals without colour are held to the VT100's set, where only the
    // reset turns a part off.
    const bool ecma = caps.colours != ColourDepth::None;
    auto flag = [&](bool was, bool is, const char* on, const char* off) {
        if (was == is) return true;
        if (!is && !ecma) return false;
        p += ';';
        p += is ? on : off;
        return true;
    };
    if (!flag(from.bold, to.bold, "1", "22") || !flag(from.underline, to.underline, "4", "24") ||
        !flag(from.blink, to.blink, "5", "25") || !flag(from.reverse, to.reverse, "7", "27") ||
        !flag(from.hidden, to.hidden, "8", "28"))
        return false;
    if (from.fg != to.fg) p += ';', append_colour(p, false, to.fg);
    if (from.bg != to.bg) p += ';', append_colour(p, true, to.bg);
    return true;
}

} // namespace

Rendition rendition_for(uint8_t attr, const TermCaps& caps, bool mono) {
    Rendition r;
    r.blink = (attr & 0x80) && caps.has(Cap::Blink);
    const uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (mono) {
        if ((fg & 7) == 0 && bg == 7) {
            r.reverse = caps.has(Cap::Reverse);
        } else if ((fg & 7) == 0 && bg == 0) {
            r.hidden = caps.has(Cap::Hidden);
        } else {
            r.bold = (attr & 0x08) && caps.has(Cap::Bold);
            r.underline = (fg & 7) == 1 && caps.has(Cap::Underline);
        }
        return r;
    }
    switch (caps.colours) {
    case ColourDepth::None:
        // Light on dark stays as the terminal shows text; dark on light is
        // reverse video.
        r.reverse =
            caps.has(Cap::Reverse) && luminance(kTextColours[bg]) > luminance(kTextColours[fg]);
        r.bold = (fg & 8) && caps.has(Cap::Bold);
        break;
    case ColourDepth::Ansi8:
        r.fg = ansi_index(fg & 7);
        r.bg = ansi_index(bg);
        r.bold = (fg & 8) && caps.has(Cap::Bold);
        break;
    default:
        r.fg = colour_for(fg, caps);
        r.bg = colour_for(bg, caps);
    }
    return r;
}

void append_rendition(std::string& out, const Rendition* from, const Rendition& to,
                      const TermCaps& caps) {
    if (from && *from == to) return;
    std::string reset = "0";
    append_from_reset(reset, to);
    if (reset == "0") reset.clear(); // CSI m is the reset by itself
    std::string change;
    if (from && append_changes(change, *from, to, caps) && change.size() - 1 < reset.size()) {
        reset = change.substr(1);
    }
    append_csi(out, reset, 'm');
}

void append_sgr(std::string& out, uint8_t attr, const TermCaps& caps, bool mono) {
    append_rendition(out, nullptr, rendition_for(attr, caps, mono), caps);
}

} // namespace host
