#include "tools/vsf/term_screen.h"

#include "tools/vsf/cell_mapping.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace vsf {

struct TermScreen::State {
    // libvterm 0.1.4 writes past its argument array on a control sequence
    // of more than 16 parameters, and a cast that holds one would crash the
    // import; the parameters past the 16th are dropped before it sees them.
    // Kept across writes, as a sequence may be split.
    enum class Seq : uint8_t { Ground, Escape, Csi } seq = Seq::Ground;
    // Counts ; and : in the current sequence; n of them mean n + 1 parameters.
    int separators = 0;
    std::string filtered;

    VTerm* vt = nullptr;
    VTermState* state = nullptr;
    std::function<void(std::string_view)> reply;
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;

    // The cells are kept here rather than in libvterm's screen layer, which
    // moves its whole buffer on every line scrolled: a scroll across the
    // full width only reorders `rows`. What is kept of a cell, and how the
    // terminal's calls change it, is what that layer keeps and does, as far
    // as a PC cell shows it.
    struct Pen {
        VTermColor fg{}, bg{};
        bool bold = false, blink = false, reverse = false;
    };
    struct Cell {
        uint32_t ch = 0; // 0: erased; kWideTail: covered by the cell before
        Pen pen;
        bool protect = false;
    };
    struct Buffer {
        std::array<Cell, PcScreen::kCells> cells{};
        std::array<uint8_t, PcScreen::kRows> rows{}; // screen row -> row in `cells`
        Buffer() {
            for (size_t r = 0; r < rows.size(); ++r) rows[r] = uint8_t(r);
        }
    };
    Buffer primary, alternate;
    Buffer* buffer = &primary;
    Pen pen;
    bool reverse_video = false;

    Cell* row(int r) { return &buffer->cells[buffer->rows[size_t(r)] * size_t(PcScreen::kCols)]; }
    const Cell* row(int r) const {
        return &buffer->cells[buffer->rows[size_t(r)] * size_t(PcScreen::kCols)];
    }
};

namespace {

constexpr int kCsiArgsMax = 16;
constexpr uint32_t kWideTail = UINT32_MAX;

using State = TermScreen::State;

int put_glyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    auto* s = static_cast<State*>(user);
    if (pos.row < 0 || pos.row >= PcScreen::kRows || pos.col < 0 || pos.col >= PcScreen::kCols)
        return 0;
    State::Cell* line = s->row(pos.row);
    State::Cell& cell = line[pos.col];
    cell.ch = info->chars[0];
    if (info->chars[0]) cell.pen = s->pen;
    for (int col = pos.col + 1; col < pos.col + info->width && col < PcScreen::kCols; ++col)
        line[col].ch = kWideTail;
    cell.protect = info->protected_cell;
    return 1;
}

// Erased cells take the whole pen: its colours and its attributes.
int erase(VTermRect rect, int selective, void* user) {
    auto* s = static_cast<State*>(user);
    State::Cell blank;
    blank.pen = s->pen;
    const int end_row = std::min(rect.end_row, int(PcScreen::kRows));
    for (int r = std::max(rect.start_row, 0); r < end_row; ++r) {
        State::Cell* const line = s->row(r);
        if (!selective) {
            std::fill(line + rect.start_col, line + rect.end_col, blank);
            continue;
        }
        for (int col = rect.start_col; col < rect.end_col; ++col)
            if (!line[col].protect) line[col] = blank;
    }
    return 1;
}

// Called for a scroll, with erase for the rows or columns it uncovers.
int move_rect(VTermRect dest, VTermRect src, void* user) {
    auto* s = static_cast<State*>(user);
    const int downward = src.start_row - dest.start_row;
    if (dest.start_col == 0 && dest.end_col == PcScreen::kCols) {
        auto first = s->buffer->rows.begin();
        if (downward > 0)
            std::rotate(first + dest.start_row, first + src.start_row, first + src.end_row);
        else if (downward < 0)
            std::rotate(first + src.start_row, first + src.end_row, first + dest.end_row);
        return 1;
    }
    const size_t cols = size_t(src.end_col - src.start_col);
    auto move_row = [&](int r) {
        std::memmove(s->row(r) + dest.start_col, s->row(r + downward) + src.start_col,
                     cols * sizeof(State::Cell));
    };
    if (downward < 0)
        for (int r = dest.end_row - 1; r >= dest.start_row; --r) move_row(r);
    else
        for (int r = dest.start_row; r < dest.end_row; ++r) move_row(r);
    return 1;
}

int set_pen_attr(VTermAttr attr, VTermValue* val, void* user) {
    auto* s = static_cast<State*>(user);
    switch (attr) {
    case VTERM_ATTR_BOLD:
        s->pen.bold = val->boolean;
        return 1;
    case VTERM_ATTR_BLINK:
        s->pen.blink = val->boolean;
        return 1;
    case VTERM_ATTR_REVERSE:
        s->pen.reverse = val->boolean;
        return 1;
    case VTERM_ATTR_FOREGROUND:
        s->pen.fg = val->color;
        return 1;
    case VTERM_ATTR_BACKGROUND:
        s->pen.bg = val->color;
        return 1;
    default:
        return 1;
    }
}

// A line turned double width loses its right half.
int set_line_info(int row, const VTermLineInfo* now, const VTermLineInfo* before, void* user) {
    const bool changed =
        now->doublewidth != before->doublewidth || now->doubleheight != before->doubleheight;
    if (changed && now->doublewidth)
        erase(VTermRect{row, row + 1, PcScreen::kCols / 2, PcScreen::kCols}, 0, user);
    return 1;
}

int set_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<State*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) s->buffer = val->boolean ? &s->alternate : &s->primary;
    if (prop == VTERM_PROP_REVERSE) s->reverse_video = val->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape = val->number;
    return 1;
}

void output(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<State*>(user);
    if (s->reply) s->reply({bytes, len});
}

const VTermStateCallbacks kCallbacks = {
    .putglyph = put_glyph,
    .movecursor = nullptr,
    .scrollrect = nullptr,
    .moverect = move_rect,
    .erase = erase,
    .initpen = nullptr,
    .setpenattr = set_pen_attr,
    .settermprop = set_prop,
    .bell = nullptr,
    .resize = nullptr,
    .setlineinfo = set_line_info,
};

TermColour term_colour(const VTermColor& c, bool background) {
    TermColour t;
    // Tested first because libvterm's default colours also carry an indexed or RGB type; t then
    // goes back without a colour of its own.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return t;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        t.kind = TermColour::Kind::Indexed;
        t.index = c.indexed.idx;
    } else {
        t.kind = TermColour::Kind::Rgb;
        t.r = c.rgb.red, t.g = c.rgb.green, t.b = c.rgb.blue;
    }
    return t;
}

} // namespace

TermScreen::TermScreen(std::function<void(std::string_view)> reply)
    : s_(std::make_unique<State>()) {
    s_->reply = std::move(reply);
    s_->vt = vterm_new(PcScreen::kRows, PcScreen::kCols);
    vterm_set_utf8(s_->vt, 1);
    vterm_output_set_callback(s_->vt, output, s_.get());
    s_->state = vterm_obtain_state(s_->vt);
    vterm_state_set_callbacks(s_->state, &kCallbacks, s_.get());
    vterm_state_reset(s_->state, 1);
    // libvterm 0.1.4 loops for ever on a repeat (REP, CSI b) before any
    // character has been written: a blank, where the screen has blanks
    // anyway, gives it one to repeat.
    vterm_input_write(s_->vt, " \x1b[H", 4);
}

TermScreen::~TermScreen() {
    // Frees the screen layer too; State goes afterwards, so the pointers libvterm holds stay valid
    // until here.
    vterm_free(s_->vt);
}

void TermScreen::write(std::string_view bytes) {
    using Seq = State::Seq;
    std::string& out = s_->filtered;
    out.clear();
    for (const char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        if (b == 0x1B) {
            s_->seq = Seq::Escape;
        } else if (s_->seq == Seq::Escape) {
            // Its escape goes on through intermediates, controls and bytes
            // above 7Eh (ESC SP [ ... is a control sequence to it too), and
            // ends at a final byte or at CAN and SUB.
            if (b == '[') {
                s_->seq = Seq::Csi;
                s_->separators = 0;
            } else if ((b >= 0x30 && b <= 0x7E) || b == 0x18 || b == 0x1A) {
                s_->seq = Seq::Ground;
            }
        } else if (s_->seq == Seq::Csi) {
            if (b >= 0x30 && b <= 0x3F) {
                if (b == ';' || b == ':') ++s_->separators;
                if (s_->separators >= kCsiArgsMax && (b <= '9' || b == ';' || b == ':')) continue;
            } else if ((b >= 0x40 && b <= 0x7E) || b >= 0x80 || b == 0x18 || b == 0x1A) {
                s_->seq = Seq::Ground;
            }
        }
        out.push_back(ch);
    }
    vterm_input_write(s_->vt, out.data(), out.size());
}

PcScreen TermScreen::screen() const {
    PcScreen out;
    for (int row = 0; row < PcScreen::kRows; ++row) {
        const State::Cell* line = s_->row(row);
        // The cell after a double-width character belongs to it: a blank
        // in its colours.
        bool wide_tail = false;
        for (int col = 0; col < PcScreen::kCols; ++col) {
            const State::Cell& c = line[col];
            TermLook look;
            look.fg = term_colour(c.pen.fg, false);
            look.bg = term_colour(c.pen.bg, true);
            look.bold = c.pen.bold;
            look.blink = c.pen.blink;
            look.reverse = c.pen.reverse != s_->reverse_video;
            PcCell& cell = out.at(col, row);
            cell.attr = pc_attribute(look);
            cell.ch = wide_tail ? uint8_t(' ') : pc_char(c.ch);
            wide_tail = col + 1 < PcScreen::kCols && line[col + 1].ch == kWideTail;
        }
    }
    VTermPos pos;
    vterm_state_get_cursorpos(s_->state, &pos);
    out.cursor_col = uint8_t(pos.col);
    out.cursor_row = uint8_t(pos.row);
    out.shape = !s_->cursor_visible                                ? 0xFF
                : s_->cursor_shape == VTERM_PROP_CURSORSHAPE_BLOCK ? 0x07
                                                                   : 0x67;
    return out;
}

} // namespace vsf
