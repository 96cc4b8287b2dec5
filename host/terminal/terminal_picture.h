#pragma once
#include "host/screen_watch.h"
#include "host/terminal/picture_canvas.h"
#include "host/terminal/picture_choice.h"
#include "host/terminal/picture_layout.h"
#include "host/terminal/picture_queries.h"
#include "host/terminal/raw_terminal.h"
#include "pc/vga.h"

#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

// The PC's graphics modes on the terminal, through the best of the pixel
// protocols it has, or in block symbols.
class TerminalPicture {
  public:
    // Looks the terminal up in libchafa's database and, where that cannot
    // tell, asks the terminal on `fd` (briefly), unless its `replies` are
    // in already; keys typed meanwhile are appended to `typed`. Symbols are
    // drawn as `caps` allow.
    TerminalPicture(int fd, std::string& typed, const TermCaps& caps,
                    const PictureReplies* replies = nullptr);
    // Drawn as `choice` says, on no terminal in particular.
    explicit TerminalPicture(const PictureChoice& choice);

    // Appends what draws the PC's graphics screen, when it changed since it
    // was last drawn, or in any case when `again` (the terminal was cleared,
    // resized or taken back).
    void present(pc::Machine& m, uint64_t now_us, std::string& out, TermSize room, bool again);
    // Appends what takes the picture away where clearing the screen does not
    // (kitty keeps its images apart from the text).
    void leave(std::string& out);
    // What leave() appends, without forgetting the picture.
    std::string_view remover() const;

    const PictureChoice& choice() const { return choice_; }

    // Answers that came after the wait for them (a terminal slow to answer):
    // taken as if in time. True when the picture is to be drawn anew, in
    // another way.
    bool answered_late(const PictureReplies& late);

  private:
    int fd_;
    std::vector<std::string> env_;
    TermCaps caps_;
    PictureChoice choice_;
    PictureAnswers answers_;
    // From the terminal's answers, 0 unknown; the area is that of the size
    // the terminal had when asked.
    int cell_w_ = 0, cell_h_ = 0;
    PixelSize area_;
    PictureCanvas canvas_;
    ScreenWatch watch_;
    pc::Frame frame_, drawn_;
    bool shown_ = false;

    PicturePlace place(TermSize room) const;
};

} // namespace host
