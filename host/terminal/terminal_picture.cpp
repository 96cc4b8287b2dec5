/*
 * Turns the PC's graphics screen into terminal output. The constructor settles a protocol from the
 * environment and the terminal's replies, and replies that come late can change it. present()
 * renders the machine into frame_, stops if those pixels are already up, and otherwise has the
 * canvas append the picture at the spot place() works out. drawn_ and shown_ remember what is up,
 * and leave() resets that memory.
 */
#include "host/terminal/terminal_picture.h"

#include "host/screen_image.h"
#include "host/terminal/picture_queries.h"
#include "host/terminal/term_limits.h"
#include "host/terminal/term_writer.h"
#include "pc/machine.h"

namespace host {

namespace {

// A sixel is six pixels high.
constexpr int kSixelBand = 6;

} // namespace

TerminalPicture::TerminalPicture(int fd, std::string& typed, const TermCaps& caps,
                                 const PictureReplies* replies)
    : fd_(fd), env_(picture_environment()), caps_(caps), canvas_(env_) {
    if (replies || picture_ask_terminal(env_)) {
        const PictureReplies r = replies ? *replies : ask_terminal(fd_, query_timeout_ms());
        answers_ = r.answers;
        typed += r.rest;
        cell_w_ = r.cell_w;
        cell_h_ = r.cell_h;
        area_ = {r.area_w, r.area_h};
    }
    choice_ = choose_picture(env_, answers_, caps);
}

bool TerminalPicture::answered_late(const PictureReplies& late) {
    // Without a terminal the choice was fixed by the caller, and answers must not change it.
    if (fd_ < 0) return false;
    answers_.add(late.answers);
    // A zero width means no answer, so a size known from before stays.
    if (late.cell_w) cell_w_ = late.cell_w, cell_h_ = late.cell_h;
    if (late.area_w) area_ = {late.area_w, late.area_h};
    const PictureChoice before = choice_;
    choice_ = choose_picture(env_, answers_, caps_);
    return !(choice_ == before);
}

TerminalPicture::TerminalPicture(const PictureChoice& choice)
    : fd_(-1), choice_(choice), canvas_(env_) {}

PicturePlace TerminalPicture::place(TermSize room) const {
    if (choice_.protocol == PictureProtocol::Symbols) return place_symbols(room);
    // The size is taken from the terminal as it is now, else from the cell size (10x20 cells in a
    // room of 80x24 give 800x480), and last from the area it reported when asked, which a resize
    // may have made stale.
    PixelSize area = fd_ >= 0 ? terminal_pixel_size(fd_) : PixelSize{};
    if (!area_px_sane(area.w, area.h) && cell_px_sane(cell_w_, cell_h_))
        area = {cell_w_ * room.cols, cell_h_ * room.rows};
    if (area.w <= 0 || area.h <= 0) area = area_;
    // After a sixel or iTerm2 image the cursor goes to the line below it:
    // an image on the last row would scroll the screen.
    bool spare =
        choice_.protocol == PictureProtocol::Sixel || choice_.protocol == PictureProtocol::Iterm2;
    const int step = choice_.protocol == PictureProtocol::Sixel ? kSixelBand : 1;
    return place_pixels(frame_.width, frame_.height, room, area, spare, step);
}

void TerminalPicture::present(pc::Machine& m, uint64_t now_us, std::string& out, TermSize room,
                              bool again) {
    // changed() stands first so that it is called on each present(), also when a redraw is forced.
    if (!watch_.changed(m, now_us) && !again) return;
    if (!render_screen(m, frame_)) return;
    if (!again && shown_ && frame_.width == drawn_.width && frame_.height == drawn_.height &&
        frame_.rgb == drawn_.rgb)
        return;
    if (choice_.protocol == PictureProtocol::Kitty) out += kitty_delete_all();
    append_cursor_visible(out, false);
    canvas_.draw(out, frame_, choice_, place(room), caps_);
    drawn_ = frame_;
    shown_ = true;
}

std::string_view TerminalPicture::remover() const {
    return shown_ && choice_.protocol == PictureProtocol::Kitty ? kitty_delete_all() : "";
}

void TerminalPicture::leave(std::string& out) {
    out += remover();
    shown_ = false;
    watch_.forget();
}

} // namespace host
