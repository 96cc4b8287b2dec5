/*
 * Draws text, rectangles and frames through the cell functions, writes plain lines through the
 * BIOS teletype, and delivers keys and the millisecond clock. Colour flag, cursor shape, key
 * buffer and idle hook are kept in the ConState inside the machine's player state. A key moves
 * from the BIOS into the one-key buffer in key_peek and leaves it in key_read, so callers may peek
 * as often as they like before reading.
 */
#include "player/core/con.h"

#include "pc/keyboard.h"
#include "pc/memory.h"
#include "player/core/cell.h"
#include "player/core/player_state.h"
#include "player/services/task.h"

#include <array>

namespace player {

namespace {

constexpr std::array<uint8_t, 8> kMonoScanLines = {0, 1, 4, 6, 7, 9, 12, 13};

constexpr std::array<std::array<uint8_t, 6>, 3> kFrameStyles = {{
    {0xDA, 0xBF, 0xD9, 0xC0, 0xB3, 0xC4},
    {0xC9, 0xBB, 0xBC, 0xC8, 0xBA, 0xCD},
    {0xD5, 0xB8, 0xBE, 0xD4, 0xB3, 0xCD},
}};
// Indexes the bytes of a kFrameStyles row, so the two orders must change together.
enum FramePart { kTopLeft, kTopRight, kBottomRight, kBottomLeft, kVertical, kHorizontal };

constexpr uint8_t kEscape = 0x01;

const uint8_t* bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

int hex_digit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Anything else counts as 0, so an escape with a bad digit still yields an attribute.
    return 0;
}

} // namespace

ConState::ConState(pc::Machine& m) : colour((m.equipment() & 0x30) != 0x30) {}

uint8_t con_attr(pc::Machine& m, uint8_t a) {
    if (player_state(m).con.colour) return a;
    // Bits 3 and 7 stay as they are: 1Eh becomes 7Fh and 04h becomes 07h. Mapping a result again
    // changes nothing, so text that passes through here twice, as in con_write_escaped, comes out
    // the same.
    if (a & 0x07) a |= 0x07;
    if (a & 0x70) a |= 0x70;
    return a;
}

void con_clear(pc::Machine& m) {
    cell_fill(m, 0, 0, kScreenCells, ' ', 0x07);
}

void con_goto(pc::Machine& m, int x, int y) {
    cell_cursor_set(m, x, y);
}

void con_cursor_shape(pc::Machine& m, uint8_t shape) {
    ConState& con = player_state(m).con;
    if (shape == 0xFF) {
        con.shape.hidden = -1;
    } else {
        int first = shape >> 4, last = shape & 0x0F;
        if (!con.colour) {
            first = kMonoScanLines[first & 7];
            last = kMonoScanLines[last & 7];
        }
        con.shape.first = int16_t(first);
        con.shape.last = int16_t(last);
        con.shape.hidden = 0;
    }
    cell_cursor_shape(m, con.shape);
}

void con_fill_cells(pc::Machine& m, int x, int y, int count, uint8_t ch, uint8_t attr) {
    // con_frame relies on a count of 0 or less drawing nothing: a frame two columns wide has x2 -
    // x1 - 1 = 0 horizontal cells.
    if (count > 0) cell_fill(m, x, y, count, ch, con_attr(m, attr));
}

void con_write_attr(pc::Machine& m, int x, int y, uint8_t attr, std::string_view text) {
    cell_write_text_attr(m, x, y, int(text.size()), bytes(text), con_attr(m, attr));
}

void con_write_attr(pc::Machine& m, int x, int y, uint8_t attr, const CountedString& s) {
    con_write_attr(m, x, y, attr, s.view());
}

void con_write_chars(pc::Machine& m, int x, int y, std::string_view text) {
    cell_write_text(m, x, y, int(text.size()), bytes(text));
}

void con_write_chars(pc::Machine& m, int x, int y, const CountedString& s) {
    con_write_chars(m, x, y, s.view());
}

// Splits the text at the escapes and writes each piece in the attribute then in force. On colour,
// 01h followed by "1FHi" puts "Hi" in attribute 1Fh at x and x + 1.
void con_write_escaped(pc::Machine& m, int x, int y, std::string_view text) {
    uint8_t attr = 0x07;
    size_t i = 0;
    while (i < text.size()) {
        if (uint8_t(text[i]) == kEscape) {
            // An escape cut short by the end of the text ends the drawing, and nothing of it is
            // shown.
            if (text.size() - i < 3) return;
            attr = con_attr(
                m, uint8_t(hex_digit(uint8_t(text[i + 1])) << 4 | hex_digit(uint8_t(text[i + 2]))));
            i += 3;
            continue;
        }
        size_t end = text.find(char(kEscape), i);
        if (end == std::string_view::npos) end = text.size();
        con_write_attr(m, x, y, attr, text.substr(i, end - i));
        x += int(end - i);
        i = end;
    }
}

void con_write_escaped(pc::Machine& m, int x, int y, const CountedString& s) {
    con_write_escaped(m, x, y, s.view());
}

int con_visible_length(std::string_view text) {
    int n = int(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (uint8_t(text[i]) == kEscape && text.size() - i >= 3) {
            n -= 3;
            // Together with the loop's own step this passes the whole escape, so its digits are
            // not examined as a new one.
            i += 2;
        }
    }
    return n < 0 ? 0 : n;
}

int con_visible_length(const CountedString& s) {
    return con_visible_length(s.view());
}

void con_fill_rect(pc::Machine& m, int x1, int y1, int x2, int y2, uint8_t attr) {
    if (x2 < x1 || y2 < y1) return;
    for (int y = y1; y <= y2; ++y) con_fill_cells(m, x1, y, x2 - x1 + 1, ' ', attr);
}

void con_frame(pc::Machine& m, int x1, int y1, int x2, int y2, int style, uint8_t attr) {
    if (style < 0 || style >= int(kFrameStyles.size())) return;
    const auto& f = kFrameStyles[size_t(style)];
    con_fill_cells(m, x1, y1, 1, f[kTopLeft], attr);
    con_fill_cells(m, x1 + 1, y1, x2 - x1 - 1, f[kHorizontal], attr);
    con_fill_cells(m, x2, y1, 1, f[kTopRight], attr);
    for (int y = y1 + 1; y < y2; ++y) {
        con_fill_cells(m, x1, y, 1, f[kVertical], attr);
        con_fill_cells(m, x2, y, 1, f[kVertical], attr);
    }
    con_fill_cells(m, x1, y2, 1, f[kBottomLeft], attr);
    con_fill_cells(m, x1 + 1, y2, x2 - x1 - 1, f[kHorizontal], attr);
    con_fill_cells(m, x2, y2, 1, f[kBottomRight], attr);
}

void con_putc(pc::Machine& m, uint8_t ch) {
    CursorPos c = cell_cursor_get(m);
    // Written as a cell, so control codes appear as characters instead of acting.
    cell_write_text(m, c.x, c.y, 1, &ch);
    if (++c.x == kScreenCols) {
        c.x = 0;
        if (c.y + 1 < kScreenRows) ++c.y;
    }
    cell_cursor_set(m, c.x, c.y);
}

void line_write(pc::Machine& m, const char* text) {
    std::string_view s(text);
    cell_teletype(m, bytes(s), s.size());
}

void line_newline(pc::Machine& m) {
    line_write(m, "\r\n");
}

void line_write_ln(pc::Machine& m, const char* text) {
    line_write(m, text);
    line_newline(m);
}

void line_clear_home(pc::Machine& m) {
    // The cursor placement that follows counts as taking the screen, so later teletype output no
    // longer goes to the host as lines.
    con_clear(m);
    con_goto(m, 0, 0);
}

bool key_peek(pc::Machine& m) {
    ConState& con = player_state(m).con;
    // The BIOS is read only when the buffer is empty, so a key already peeked at is not
    // overwritten.
    if (con.key.empty && m.keyboard.peek()) {
        uint16_t w = m.keyboard.read();
        con.key = {uint8_t(w), uint8_t(w >> 8), false};
    }
    return !con.key.empty;
}

uint16_t key_read(pc::Machine& m) {
    ConState& con = player_state(m).con;
    while (!key_peek(m)) {
        if (con.idle_hook) con.idle_hook(m);
        // Nothing but a key ends this wait.
        m.quiet_until(pc::Machine::kNever);
    }
    // Only the flag changes; character and scan code stay readable for the next line. F1 has
    // character 0 and scan code 3Bh, giving 256 + 59 = 315.
    con.key.empty = true;
    return con.key.ch ? con.key.ch : uint16_t(256 + con.key.scan);
}

uint16_t key_poll(pc::Machine& m) {
    return key_peek(m) ? key_read(m) : 0;
}

uint8_t key_char(uint16_t key) {
    return key < 256 ? uint8_t(key) : 0;
}

void key_set_idle_hook(pc::Machine& m, void (*hook)(pc::Machine&)) {
    player_state(m).con.idle_hook = hook;
}

uint32_t clock_ms(pc::Machine& m) {
    pc::FarPtr info = task_info_area(m, task_player(m));
    if (info.is_null()) return 0;
    bool was_enabled = m.interrupts_enabled();
    // Keeps an interrupt handler from changing the clock in the middle of the 32-bit read.
    m.cli();
    uint32_t ms = m.mem.read32(info + TASK_CLOCK_OFFSET);
    if (was_enabled) m.sti();
    return ms;
}

void clock_wait_hint(pc::Machine& m, uint32_t ms) {
    // Rounds up, so that the wait is not cut short: if a tick were 10 ms, 25 ms would make 3
    // ticks. The 64-bit sum cannot wrap for a large `ms`.
    m.quiet_until(m.ticks() + (uint64_t(ms) + TASK_TICK_MS - 1) / TASK_TICK_MS);
}

void far_copy(pc::Machine& m, pc::FarPtr dst, pc::FarPtr src, size_t n) {
    // The direction matters when the ranges overlap: with dst one byte above src and n = 3, a
    // forward loop turns A B C D into A A A A.
    m.mem.move_forward(dst, src, n);
}

} // namespace player
