#include "player/core/render.h"

#include "host/headless/headless_host.h"
#include "player/core/cell.h"
#include "player/core/con.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using player::render_text;

// A machine whose screen starts as dots in attribute 01h, so that every cell
// the renderer writes shows; the text lies in PC memory at 2000:0.
struct RenderRig {
    host::HeadlessHost host;
    pc::Machine m;
    const pc::FarPtr text{0x2000, 0};

    explicit RenderRig(bool mono = false) : m(host, cfg(mono)) {
        player::cell_fill(m, 0, 0, 2000, '.', 0x01);
    }
    static pc::MachineConfig cfg(bool mono) {
        pc::MachineConfig c;
        c.mono = mono;
        c.start_ticks = 0;
        return c;
    }
    void render(int col, int row, uint8_t attr, const std::vector<uint8_t>& bytes) {
        m.mem.copy_in(text, bytes.data(), bytes.size());
        render_text(m, int16_t(col), int16_t(row), attr, text, uint16_t(bytes.size()));
    }
    uint8_t ch(int x, int y) const { return m.video.text_cells()[size_t((y * 80 + x) * 2)]; }
    uint8_t attr(int x, int y) const { return m.video.text_cells()[size_t((y * 80 + x) * 2 + 1)]; }
    // n cells from (x, y) on in buffer order, as "c" characters.
    std::string run(int x, int y, int n) const {
        std::string s;
        for (int i = 0; i < n; i++) s += char(ch((x + i) % 80, y + (x + i) / 80));
        return s;
    }
    int written() const {
        int n = 0;
        for (int i = 0; i < 2000; i++) n += ch(i % 80, i / 80) != '.' || attr(i % 80, i / 80) != 1;
        return n;
    }
};

std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Render, RepeatAndAttributeEscapesInOneText) {
    RenderRig r;
    r.render(10, 5, 0x07, {0x41, 0x42, 0x01, 0x05, 0x2A, 0x43, 0x02, 0x1E, 0x44});
    EXPECT_EQ(r.run(10, 5, 9), "AB*****CD");
    for (int x = 10; x < 18; x++) EXPECT_EQ(r.attr(x, 5), 0x07) << x;
    EXPECT_EQ(r.attr(18, 5), 0x1E);
    EXPECT_EQ(r.written(), 9);
}

TEST(Render, LongTextGoesOnInBufferOrderWithoutGap) {
    RenderRig r;
    std::string text;
    for (int i = 0; i < 300; i++) text += char('A' + i % 26);
    r.render(0, 0, 0x1E, bytes(text));
    EXPECT_EQ(r.run(0, 0, 300), text);
    EXPECT_EQ(r.attr(14, 3), 0x1E); // cell 254, the last of the first run of 255
    EXPECT_EQ(r.attr(15, 3), 0x1E); // cell 255, the first of the run of 45 at (15, 3)
    EXPECT_EQ(r.written(), 300);
}

TEST(Render, RepeatCounts) {
    RenderRig r;
    // A repeat of 0 writes nothing and moves nothing.
    r.render(3, 1, 0x07, {'a', 0x01, 0x00, '#', 'b'});
    EXPECT_EQ(r.run(3, 1, 2), "ab");
    EXPECT_EQ(r.written(), 2);
    // 80 blanks from column 0 move on to column 0 of the next row.
    r.render(0, 10, 0x70, {0x01, 80, ' ', 'z'});
    EXPECT_EQ(r.run(0, 10, 80), std::string(80, ' '));
    EXPECT_EQ(r.attr(79, 10), 0x70);
    EXPECT_EQ(r.ch(0, 11), 'z');
    EXPECT_EQ(r.written(), 2 + 81);
}

TEST(Render, AttributeEscapeHoldsForTheRestOfItsRecordOnly) {
    RenderRig r;
    r.render(0, 0, 0x07, {'a', 0x02, 0x4F, 'b', 0x01, 0x02, '-', 'c'});
    EXPECT_EQ(r.run(0, 0, 5), "ab--c");
    EXPECT_EQ(r.attr(0, 0), 0x07);
    for (int x = 1; x < 5; x++) EXPECT_EQ(r.attr(x, 0), 0x4F) << x;
    r.render(0, 1, 0x07, {'d'});
    EXPECT_EQ(r.attr(0, 1), 0x07);
}

// Escapes are looked for a block of text at a time: one at every place in
// and around the blocks, and text that runs past its segment's end.
TEST(Render, EscapesAtEveryPlaceOfALongText) {
    for (size_t at = 0; at < 140; ++at) {
        RenderRig r;
        std::vector<uint8_t> text(140, 'a');
        text[at] = 0x02;
        if (at + 1 < text.size()) text[at + 1] = 0x4F;
        r.render(0, 0, 0x07, text);
        const size_t shown = at + 1 < text.size() ? text.size() - 2 : at;
        EXPECT_EQ(r.written(), int(shown)) << at;
        EXPECT_EQ(r.attr(int(at % 80), int(at / 80)), at < shown ? 0x4F : 0x01) << at;
        if (at > 0) {
            EXPECT_EQ(r.attr(int((at - 1) % 80), int((at - 1) / 80)), 0x07) << at;
        }
    }
    RenderRig r;
    const pc::FarPtr end{0x2000, 0xFFFE};
    r.m.mem.copy_in(end, "AB", 2);
    r.m.mem.copy_in(pc::FarPtr{0x2000, 0}, "\x01\x03*C", 4);
    render_text(r.m, 0, 0, 0x07, end, 6);
    EXPECT_EQ(r.run(0, 0, 6), "AB***C");
}

TEST(Render, MonochromeMapsTheAttributes) {
    RenderRig r(true);
    r.render(0, 0, 0x1E, {'a', 0x01, 0x02, '*', 0x02, 0x70, 'b'});
    EXPECT_EQ(r.run(0, 0, 4), "a**b");
    EXPECT_EQ(r.attr(0, 0), 0x7F);
    EXPECT_EQ(r.attr(2, 0), 0x7F);
    EXPECT_EQ(r.attr(3, 0), 0x70);
}

TEST(Render, NothingBeyondTheTextOrTheScreen) {
    RenderRig r;
    r.render(0, 0, 0x07, {});
    EXPECT_EQ(r.written(), 0);
    // Escapes cut off by the text's end: painting stops there; the bytes
    // after the text (here a trailer-like 05 00) are never taken as arguments.
    r.m.mem.copy_in(r.text, "ab\x01\x05", 4);
    r.m.mem.write8(r.text + 4, '*');
    render_text(r.m, 0, 2, 0x07, r.text, 3);
    EXPECT_EQ(r.run(0, 2, 3), "ab.");
    render_text(r.m, 0, 3, 0x07, r.text, 4);
    EXPECT_EQ(r.run(0, 3, 3), "ab.");
    r.m.mem.copy_in(r.text, "xy\x02", 3);
    render_text(r.m, 0, 4, 0x07, r.text, 3);
    EXPECT_EQ(r.run(0, 4, 3), "xy.");
    EXPECT_EQ(r.written(), 6);
    // A run past the last cell is cut there; a later run of the record that
    // would start below the screen starts on row 24, at its column.
    RenderRig s;
    s.render(75, 24, 0x07, {'1', '2', '3', '4', '5', '6', '7', 0x02, 0x70, 'X'});
    EXPECT_EQ(s.run(75, 24, 5), "12345");
    EXPECT_EQ(s.ch(2, 24), 'X');
    EXPECT_EQ(s.attr(2, 24), 0x70);
    EXPECT_EQ(s.written(), 6);
}

TEST(Render, AdvancePosition) {
    struct Case {
        int16_t col, row;
        uint16_t n;
        int16_t want_col, want_row;
    };
    const Case cases[] = {{0, 0, 0, 0, 0},    {10, 5, 69, 79, 5}, {10, 5, 70, 0, 6},
                          {0, 0, 255, 15, 3}, {79, 24, 1, 0, 25}, {0, 0, 8184, 24, 102},
                          {200, 0, 0, 40, 2}};
    for (const Case& c : cases) {
        int16_t col = c.col, row = c.row;
        player::advance_position(col, row, c.n);
        EXPECT_EQ(col, c.want_col) << c.col << "," << c.row << "+" << c.n;
        EXPECT_EQ(row, c.want_row) << c.col << "," << c.row << "+" << c.n;
    }
}

} // namespace
