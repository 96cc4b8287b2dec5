/*
 * Draws the text of one film record on an 80-column screen, tracking column, row and attribute
 * itself. render_text alternates between plain runs, whose ends film_next_escape finds, and the
 * escapes that follow them.
 */
#include "player/core/render.h"

#include "pc/memory.h"
#include "player/core/con.h"
#include "player/core/counted_string.h"
#include "player/core/film_format.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace player {

// Only the column wraps; the row is not limited here. From column 70, 100 cells lead to column 10
// two rows down.
void advance_position(int16_t& col, int16_t& row, uint16_t n) {
    int c = col + n;
    int r = row;
    while (c >= 80) c -= 80, r++;
    col = int16_t(c);
    row = int16_t(r);
}

void render_text(pc::Machine& m, int16_t col, int16_t row, uint8_t attr, pc::FarPtr text,
                 uint16_t n) {
    // The text is read where it lies; only a text that runs past its
    // segment's end is gathered first.
    std::span<const uint8_t> t = std::as_const(m.mem).span(text, n);
    std::vector<uint8_t> gathered;
    if (t.size() < n) {
        gathered.assign(t.begin(), t.end());
        // The rest is taken from offset 0 of the same segment, as a 16-bit offset wraps.
        const auto rest = std::as_const(m.mem).span(pc::FarPtr{text.seg, 0}, n - t.size());
        gathered.insert(gathered.end(), rest.begin(), rest.end());
        t = gathered;
    }
    // Characters go out in runs of at most a counted string's 255.
    auto write = [&](size_t from, size_t to) {
        while (from < to) {
            const size_t k = std::min<size_t>(to - from, CountedString::kMax);
            con_write_attr(m, col, row, attr,
                           std::string_view(reinterpret_cast<const char*>(&t[from]), k));
            advance_position(col, row, uint16_t(k));
            from += k;
        }
    };
    size_t i = 0;
    while (i < n) {
        const size_t e = film_next_escape(t.data(), i, n);
        write(i, e);
        // Plain text ahead of an escape without its arguments has already been written when the
        // loop ends.
        if (e == n || e + film_text_step(t[e]) > n) break;
        if (t[e] == TEXT_ESC_REPEAT) {
            con_fill_cells(m, col, row, t[e + 1], t[e + 2], attr);
            advance_position(col, row, t[e + 1]);
        } else {
            // The write lambda holds attr by reference, so later runs take the new value.
            attr = t[e + 1];
        }
        i = e + film_text_step(t[e]);
    }
}

} // namespace player
