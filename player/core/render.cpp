#include "player/core/render.h"

#include "player/core/con.h"
#include "player/core/counted_string.h"
#include "player/core/film_format.h"

namespace player {

void advance_position(int16_t& col, int16_t& row, uint16_t n) {
    int c = col + n;
    int r = row;
    while (c >= 80) c -= 80, r++;
    col = int16_t(c);
    row = int16_t(r);
}

void render_text(pc::Machine& m, int16_t col, int16_t row, uint8_t attr, pc::FarPtr text,
                 uint16_t n) {
    CountedString run(255);
    auto flush = [&] {
        if (run.empty()) return;
        con_write_attr(m, col, row, attr, run);
        advance_position(col, row, uint16_t(run.size()));
        run.clear();
    };
    for (uint32_t i = 0; i < n;) {
        const uint8_t b = m.mem.read8(text + uint16_t(i));
        if (i + film_text_step(b) > n) break;
        if (b == TEXT_ESC_REPEAT) {
            flush();
            const uint8_t count = m.mem.read8(text + uint16_t(i + 1));
            con_fill_cells(m, col, row, count, m.mem.read8(text + uint16_t(i + 2)), attr);
            advance_position(col, row, count);
        } else if (b == TEXT_ESC_ATTR) {
            flush();
            attr = m.mem.read8(text + uint16_t(i + 1));
        } else {
            if (run.full()) flush();
            run.push_back(b);
        }
        i += film_text_step(b);
    }
    if (!run.empty()) con_write_attr(m, col, row, attr, run);
}

} // namespace player
