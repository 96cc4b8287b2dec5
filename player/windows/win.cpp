#include "player/windows/win.h"

#include "player/core/con.h"
#include "player/services/err_win.h"
#include "player/windows/win_area.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace player {

namespace {

constexpr int kDepthMax = 10;
constexpr uint8_t kBodyAttr = 7;
constexpr uint8_t kTextFrameAttr = 3;
constexpr uint8_t kDoubleFrame = 2;
constexpr uint8_t kSeparator = 0xC4;
constexpr std::string_view kJunctionLeft = "\xC7";  // ╟
constexpr std::string_view kJunctionRight = "\xB6"; // ╢
constexpr size_t kMeasureMax = 72;
constexpr size_t kWriteMax = 76;

// The bytes of `line` that fill at most `cells` cells: an escape takes none.
std::string_view cut_to_cells(std::string_view line, int cells) {
    size_t i = 0;
    for (int n = 0; i < line.size();) {
        if (line[i] == 0x01) {
            i += 3;
            continue;
        }
        if (n == cells) break;
        ++n;
        ++i;
    }
    return line.substr(0, std::min(i, line.size()));
}

struct Position {
    int16_t x = -1, y = -1;
};

struct State {
    int depth = 1;
    int unsaved = 0;
    std::array<Position, kDepthMax> defaults{};
};

State g;

void separator(pc::Machine& m, int x, int y, int w, uint8_t frame_attr) {
    con_write_chars(m, x, y, kJunctionLeft);
    con_write_chars(m, x + w + 5, y, kJunctionRight);
    con_fill_cells(m, x + 1, y, w + 4, kSeparator, frame_attr);
}

} // namespace

void win_init() {
    g.depth = 1;
    g.unsaved = 0;
    g.defaults[0] = Position{};
    win_area_reset();
}

int win_depth() {
    return g.depth;
}

void win_open(pc::Machine& m, win_rect& rect, const CountedString& title,
              const CountedString& footer, uint8_t frame_attr) {
    int16_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    w = int16_t(std::max<int>({w, con_visible_length(title), con_visible_length(footer) + 2}));

    const Position& def = g.defaults[g.depth - 1];
    if (x < 0) x = def.x;
    if (y < 0) y = def.y;
    if (x < 0) x = int16_t(37 - w / 2);
    if (y < 0) y = int16_t(9 - h / 2);
    if (x + w > 74) x = int16_t(74 - w);
    if (y + h > 16) y = int16_t(16 - h);
    if (g.depth < kDepthMax) {
        g.defaults[g.depth] = {int16_t(x + 3), int16_t(y + 2)};
        ++g.depth;
    }
    rect.x = x;
    rect.y = y;
    rect.w = w;

    int x2 = x + w + 5, y2 = y + h + 7;
    if (!win_area_open(m, uint16_t(x), uint16_t(y), uint16_t(w + 6), uint16_t(h + 8), kDoubleFrame,
                       frame_attr, kBodyAttr)) {
        ++g.unsaved;
        con_fill_rect(m, x, y, x2, y2, kBodyAttr);
        con_frame(m, x, y, x2, y2, kDoubleFrame - 1, frame_attr);
        err_win_low_memory(m);
    }
    if (!win_area_open(m, 0, 24, 80, 1, WIN_AREA_SAVE_ONLY, 0, 0)) {
        err_win_low_memory(m);
        ++g.unsaved;
    }

    con_write_escaped(m, x + 3, y + 1, title);
    separator(m, x, y + 2, w, frame_attr);
    separator(m, x, y + h + 5, w, frame_attr);
    con_write_escaped(m, x + 3, y + h + 6, footer);
    con_goto(m, x + w + 2, y + h + 6);
}

void win_open_text(pc::Machine& m, win_rect& rect, int16_t x, int16_t y, const CountedString& title,
                   const CountedString& text, const CountedString& footer) {
    rect.x = x;
    rect.y = y;
    std::vector<std::string_view> measured = err_win_text_lines(text.view(), kMeasureMax);
    int w = 0;
    for (std::string_view line : measured) w = std::max(w, con_visible_length(line));
    rect.w = int16_t(w);
    rect.h = int16_t(measured.size());
    win_open(m, rect, title, footer, kTextFrameAttr);

    // A line with escapes may hold more than the body's width in 76 bytes;
    // what would stand on the frame or beyond it, outside the saved area,
    // is left out.
    std::vector<std::string_view> lines = err_win_text_lines(text.view(), kWriteMax);
    for (size_t i = 0; i < lines.size(); ++i)
        con_write_escaped(m, rect.x + 3, rect.y + 4 + int(i), cut_to_cells(lines[i], rect.w + 2));
}

void win_close(pc::Machine& m, win_rect&) {
    for (int i = 0; i < 2; ++i) {
        if (g.unsaved > 0)
            --g.unsaved;
        else
            win_area_close(m);
    }
    if (g.depth > 1) --g.depth;
}

} // namespace player
