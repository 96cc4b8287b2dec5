#include "tools/vsf/term_screen.h"

#include "tools/vsf/cell_mapping.h"

#include <vterm.h>

#include <string>

namespace vsf {

struct TermScreen::State {
    // libvterm 0.1.4 writes past its argument array on a control sequence
    // of more than 16 parameters, and a cast that holds one would crash the
    // import; the parameters past the 16th are dropped before it sees them.
    // Kept across writes, as a sequence may be split.
    enum class Seq : uint8_t { Ground, Escape, Csi } seq = Seq::Ground;
    int separators = 0;
    std::string filtered;

    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    std::function<void(std::string_view)> reply;
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
};

namespace {

constexpr int kCsiArgsMax = 16;

int set_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<TermScreen::State*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape = val->number;
    return 1;
}

void output(const char* bytes, size_t len, void* user) {
    auto* s = static_cast<TermScreen::State*>(user);
    if (s->reply) s->reply({bytes, len});
}

const VTermScreenCallbacks kCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = set_prop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

TermColour term_colour(const VTermColor& c, bool background) {
    TermColour t;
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
    s_->screen = vterm_obtain_screen(s_->vt);
    vterm_screen_set_callbacks(s_->screen, &kCallbacks, s_.get());
    vterm_screen_enable_altscreen(s_->screen, 1);
    vterm_screen_reset(s_->screen, 1);
    // libvterm 0.1.4 loops for ever on a repeat (REP, CSI b) before any
    // character has been written: a blank, where the screen has blanks
    // anyway, gives it one to repeat.
    vterm_input_write(s_->vt, " \x1b[H", 4);
}

TermScreen::~TermScreen() {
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
        // The cell after a double-width character belongs to it: a blank
        // in its colours.
        bool wide_tail = false;
        for (int col = 0; col < PcScreen::kCols; ++col) {
            VTermScreenCell c;
            vterm_screen_get_cell(s_->screen, VTermPos{row, col}, &c);
            TermLook look;
            look.fg = term_colour(c.fg, false);
            look.bg = term_colour(c.bg, true);
            look.bold = c.attrs.bold;
            look.blink = c.attrs.blink;
            look.reverse = c.attrs.reverse;
            PcCell& cell = out.at(col, row);
            cell.attr = pc_attribute(look);
            cell.ch = wide_tail ? uint8_t(' ') : pc_char(c.chars[0]);
            wide_tail = c.width > 1;
        }
    }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(s_->vt), &pos);
    out.cursor_col = uint8_t(pos.col);
    out.cursor_row = uint8_t(pos.row);
    out.shape = !s_->cursor_visible                                ? 0xFF
                : s_->cursor_shape == VTERM_PROP_CURSORSHAPE_BLOCK ? 0x07
                                                                   : 0x67;
    return out;
}

} // namespace vsf
