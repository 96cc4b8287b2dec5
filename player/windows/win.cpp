#include "player/windows/win.h"

#include "player/core/con.h"
#include "player/core/player_state.h"
#include "player/services/err_win.h"
#include "player/windows/win_area.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace player {

namespace {

// Centred a little above the middle, within columns 0 to 79 and rows 0 to 23
// with the frame: the caller's body size leaves 6 columns and 8 rows for it.
constexpr WinPlacement kPlacement = {37, 9, 74, 16};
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

void separator(pc::Machine& m, int x, int y, int w, uint8_t frame_attr) {
    con_write_chars(m, x, y, kJunctionLeft);
    con_write_chars(m, x + w + 5, y, kJunctionRight);
    con_fill_cells(m, x + 1, y, w + 4, kSeparator, frame_attr);
}

} // namespace

int win_depth(pc::Machine& m) {
    return player_state(m).win.depth;
}

void win_open(pc::Machine& m, win_rect& rect, const CountedString& title,
              const CountedString& footer, uint8_t frame_attr) {
    WinNesting& nesting = player_state(m).win;
    const int h = rect.h;
    const int w =
        std::max<int>({rect.w, con_visible_length(title), con_visible_length(footer) + 2});
    const WinNesting::Position at = win_nest(nesting, kPlacement, rect.x, rect.y, w, h);
    const int x = at.x, y = at.y;
    rect.x = int16_t(x);
    rect.y = int16_t(y);
    rect.w = int16_t(w);

    int x2 = x + w + 5, y2 = y + h + 7;
    if (!win_area_open(m, uint16_t(x), uint16_t(y), uint16_t(w + 6), uint16_t(h + 8), kDoubleFrame,
                       frame_attr, kBodyAttr)) {
        ++nesting.unsaved;
        con_fill_rect(m, x, y, x2, y2, kBodyAttr);
        con_frame(m, x, y, x2, y2, kDoubleFrame - 1, frame_attr);
        err_win_low_memory(m);
    }
    if (!win_area_open(m, 0, 24, 80, 1, WIN_AREA_SAVE_ONLY, 0, 0)) {
        err_win_low_memory(m);
        ++nesting.unsaved;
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
    // The window and the bottom row.
    win_unnest(m, player_state(m).win, 2);
}

} // namespace player
