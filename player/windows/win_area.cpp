/*
 * Keeps a linked stack of screen rectangles in DOS memory blocks, so overlapping windows can be
 * drawn and then undone in reverse order. Opening pushes a block and draws over the rectangle;
 * closing writes the newest block's cells back and pops it. Separately, the nesting functions
 * choose window positions and match each close to the areas that were really saved.
 */
#include "player/windows/win_area.h"

#include "player/core/cell.h"
#include "player/core/con.h"
#include "player/core/player_state.h"
#include "player/services/mem.h"

#include <vector>

namespace player {

namespace {

// The block header as it lies in PC memory; the cells follow it, row by row,
// each a character byte then an attribute byte.
namespace hdr {
constexpr uint16_t kLink = 0;
constexpr uint16_t kX = 4, kY = 6, kW = 8, kH = 10;
constexpr uint16_t kCursorX = 12, kCursorY = 14;
constexpr uint16_t kSize = 16;
} // namespace hdr

} // namespace

bool win_area_open(pc::Machine& m, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t style,
                   uint8_t frame_attr, uint8_t fill_attr) {
    pc::FarPtr& head = player_state(m).win_area.head;
    if (w == 0 || h == 0) return false;
    // Larger than one block can be: the 16-bit size would wrap to a small one.
    uint32_t size = hdr::kSize + 2u * w * h;
    if (size > 0xFFFF) return false;
    pc::FarPtr block{};
    // Nothing has been linked or drawn yet, so a failed allocation leaves screen and stack as they
    // were.
    if (mem_alloc(m, uint16_t(size), block) != 0) return false;

    CursorPos cursor = cell_cursor_get(m);
    // The old top goes into the new block before head moves on; closing reads it back from there.
    m.mem.write_far(block + hdr::kLink, head);
    m.mem.write16(block + hdr::kX, x);
    m.mem.write16(block + hdr::kY, y);
    m.mem.write16(block + hdr::kW, w);
    m.mem.write16(block + hdr::kH, h);
    m.mem.write16(block + hdr::kCursorX, uint16_t(cursor.x));
    m.mem.write16(block + hdr::kCursorY, uint16_t(cursor.y));
    head = block;

    std::vector<uint8_t> row(2u * w);
    for (uint16_t r = 0; r < h; ++r) {
        cell_read(m, x, y + r, w, row.data());
        // Row r starts at 16 + r * 2 * w: with w = 80, row 1 is at offset 176.
        m.mem.copy_in(block + uint16_t(hdr::kSize + r * 2u * w), row.data(), row.size());
    }

    int x2 = x + w - 1, y2 = y + h - 1;
    if (style == WIN_AREA_SAVE_ONLY) return true;
    // Below 3 cells a side, a frame would leave no interior to fill.
    if (style >= 1 && style <= 3 && w >= 3 && h >= 3) {
        con_frame(m, x, y, x2, y2, style - 1, frame_attr);
        con_fill_rect(m, x + 1, y + 1, x2 - 1, y2 - 1, fill_attr);
    } else {
        con_fill_rect(m, x, y, x2, y2, fill_attr);
    }
    return true;
}

bool win_area_close(pc::Machine& m) {
    pc::FarPtr& head = player_state(m).win_area.head;
    if (head.is_null()) return false;
    pc::FarPtr block = head;
    uint16_t x = m.mem.read16(block + hdr::kX), y = m.mem.read16(block + hdr::kY);
    uint16_t w = m.mem.read16(block + hdr::kW), h = m.mem.read16(block + hdr::kH);

    std::vector<uint8_t> row(2u * w);
    for (uint16_t r = 0; r < h; ++r) {
        m.mem.copy_out(row.data(), block + uint16_t(hdr::kSize + r * 2u * w), row.size());
        cell_write(m, x, y + r, w, row.data());
    }
    cell_cursor_set(m, m.mem.read16(block + hdr::kCursorX), m.mem.read16(block + hdr::kCursorY));

    // The link lies inside the block, so it is read before the block is freed.
    head = m.mem.read_far(block + hdr::kLink);
    mem_free(m, block);
    return true;
}

bool win_area_empty(pc::Machine& m) {
    return player_state(m).win_area.head.is_null();
}

WinNesting::Position win_nest(WinNesting& n, const WinPlacement& place, int x, int y, int w,
                              int h) {
    // Entry 0 is never written and stays at -1, so a first window without a position falls through
    // to centring.
    const WinNesting::Position& def = n.defaults[size_t(n.depth - 1)];
    if (x < 0) x = def.x;
    if (y < 0) y = def.y;
    if (x < 0) x = place.centre_x - w / 2;
    if (y < 0) y = place.centre_y - h / 2;
    if (x + w > place.right) x = place.right - w;
    if (y + h > place.bottom) y = place.bottom - h;
    if (n.depth < WinNesting::kDepthMax) {
        // With centre (37, 9), a 40 x 5 window lands at (17, 7) and leaves (20, 9) as the next
        // default.
        n.defaults[size_t(n.depth)] = {x + 3, y + 2};
        ++n.depth;
    }
    return {x, y};
}

void win_unnest(pc::Machine& m, WinNesting& n, int areas) {
    for (int i = 0; i < areas; ++i) {
        // An unsaved area has no block on the stack; popping for it would restore another area too
        // early.
        if (n.unsaved > 0)
            --n.unsaved;
        else
            win_area_close(m);
    }
    // Depth stays at 1 or more because win_nest indexes with depth - 1.
    if (n.depth > 1) --n.depth;
}

} // namespace player
