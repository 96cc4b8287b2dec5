/*
 * Builds the control sequences a terminal is sent, by appending them to a string the caller owns;
 * nothing is written to the terminal here. Absolute moves go through the terminal's own cup unless
 * that is ANSI's, and then append_move weighs shorter forms against it by byte count. No cursor
 * position is kept between calls, so the caller must pass where the cursor stands, or -1.
 */
#include "host/terminal/term_writer.h"

#include "host/terminal/sgr.h"

namespace host {

namespace {

// A count of 1 is the default and is left out. Callers pass 1 or more, since terminals take a 0
// here as 1.
std::string csi(int n, char final) {
    return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

// CUP with its parameters left out where they are 1.
std::string ansi_cup(int col, int row) {
    // Column 4 of row 0 gives ESC [ ; 5 H, and the top-left corner just ESC [ H.
    std::string s = "\x1b[";
    if (row > 0) s += std::to_string(row + 1);
    if (col > 0) s += ';' + std::to_string(col + 1);
    s += 'H';
    return s;
}

std::string cup(int col, int row, const TermCaps& caps) {
    if (!caps.has(Cap::MoveCursor))
        return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(col + 1) + 'H';
    // Terminfo's cup takes the row first, 0-based; its own %i adds the 1.
    return expand_cap(caps.string(Cap::MoveCursor), row, col);
}

// Along one line (or up and down one column): the relative move, or the
// absolute one (CHA, VPA; 1-based) where the terminal has more than the
// VT100's moves.
std::string move_along(int from, int to, char forward, char back, char absolute, bool ecma) {
    if (from == to) return {};
    std::string best = to > from ? csi(to - from, forward) : csi(from - to, back);
    if (ecma) {
        std::string a = csi(to + 1, absolute);
        // On a tie the relative move stays. From 50 to 4, ESC [ 5 G (4 bytes) beats ESC [ 46 D
        // (5).
        if (a.size() < best.size()) best = a;
    }
    return best;
}

} // namespace

void append_csi(std::string& out, std::string_view params, char final) {
    out += "\x1b[";
    out += params;
    out += final;
}

void append_reset(std::string& out) {
    out += "\x1b[0m";
}

void append_erase(std::string& out) {
    out += "\x1b[H\x1b[2J";
}

void append_clear(std::string& out, const TermCaps& caps) {
    append_reset(out);
    // Erasing fills with the background in force, so black must be set before it.
    append_sgr(out, 0x00, caps, false);
    append_erase(out);
    append_reset(out);
}

void append_move_to(std::string& out, int col, int row, const TermCaps& caps) {
    out += cup(col, row, caps);
}

void append_move(std::string& out, int from_col, int from_row, int col, int row,
                 const TermCaps& caps) {
    if (!caps.ansi_cup) {
        out += cup(col, row, caps);
        return;
    }
    // The relative moves are ANSI's too.
    std::string best = ansi_cup(col, row);
    if (from_col >= 0 && from_row >= 0) {
        // Having colours is taken as the sign that CHA and VPA are understood.
        const bool ecma = caps.colours != ColourDepth::None;
        std::string vertical = move_along(from_row, row, 'B', 'A', 'd', ecma);
        // Three line feeds take 3 bytes, ESC [ 3 B takes 4.
        if (row > from_row && row - from_row <= 3) vertical.assign(size_t(row - from_row), '\n');
        std::string horizontal = move_along(from_col, col, 'C', 'D', 'G', ecma);
        if (col == 0 && from_col != 0) horizontal = "\r";
        if (col > 0 && col < from_col) {
            // Wins only without CHA: from 30 to 1, 4 bytes against 5 for ESC [ 29 D.
            std::string again = "\r" + csi(col, 'C');
            if (again.size() < horizontal.size()) horizontal = again;
        }
        // With the cursor already there both parts are empty, and nothing is sent.
        if (vertical.size() + horizontal.size() < best.size())
            best = horizontal == "\r" ? horizontal + vertical : vertical + horizontal;
    }
    out += best;
}

void append_cursor_visible(std::string& out, bool visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
}

void append_cursor_shape(std::string& out, const TermCaps& caps, const CursorShape* shape) {
    if (!caps.has(Cap::CursorShape)) return;
    // Without Se, an absent shape falls through to Ss with 0.
    if (!shape && caps.has(Cap::CursorShapeReset)) {
        out += expand_cap(caps.string(Cap::CursorShapeReset));
        return;
    }
    // Ss takes DECSCUSR's numbers: 0 the terminal's own, 1 a blinking block,
    // 3 a blinking underline, as the PC's cursor blinks.
    const int decscusr = !shape ? 0 : *shape == CursorShape::Block ? 1 : 3;
    out += expand_cap(caps.string(Cap::CursorShape), decscusr);
}

void append_resize_request(std::string& out, int cols, int rows) {
    append_csi(out, "8;" + std::to_string(rows) + ';' + std::to_string(cols), 't');
}

void append_cancel(std::string& out) {
    out += '\x18';
}

// The literal is split after some escapes because a hex escape would swallow the digit that
// follows.
const char kPictureQueries[] = "\x1b"
                               "7\r"
                               "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
                               "\r\x1b[40m\x1b[2K\x1b"
                               "8"
                               "\x1b[14t"
                               "\x1b[16t"
                               "\x1b[c";

const char kDeviceAttributesQuery[] = "\x1b[c";

// The read-back must precede the reset, or it would report the defaults.
const char kColourQueries[] = "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
                              "\x1bP+q524742;636f6c6f7273\x1b\\"
                              "\x1b[>q"
                              "\x1b[>c";

std::string_view kitty_delete_all() {
    return "\x1b_Ga=d\x1b\\";
}

} // namespace host
