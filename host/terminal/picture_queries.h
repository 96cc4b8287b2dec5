#pragma once
#include "host/terminal/picture_choice.h"
#include "host/terminal/term_writer.h"

#include <string>
#include <string_view>

namespace host {

// Every terminal answers the device attributes at once, and the wait ends
// there. Terminals on this machine answered within 0.5 ms (xterm, urxvt,
// mlterm under Xvfb); the wait for one that answers nothing keeps the first
// screen waiting (bench/pty_first_picture.py: 6 ms brings diaschau's first
// picture to about the chafa command's time), so it is short. Over a remote
// login the answer crosses the link, and the wait is longer. An answer that
// comes after the wait is taken for the picture where it comes among the
// keys (TerminalHost), and is never typed.
constexpr int kQueryTimeoutMs = 6;
constexpr int kRemoteQueryTimeoutMs = 500;

// The wait for the answers: remote where the environment names an SSH
// login.
int query_timeout_ms();

struct PictureReplies {
    PictureAnswers answers;
    ColourProof colours;        // what the answers to kColourQueries prove
    int area_w = 0, area_h = 0; // text area in pixels, 0 unknown
    int cell_w = 0, cell_h = 0; // one cell in pixels, 0 unknown
    std::string rest;           // bytes that answered nothing: typed keys
};

// Picks the answers out of what the terminal sent; answers.answered once the
// device attributes are in. A sequence cut off at the end stays in rest.
PictureReplies parse_picture_replies(std::string_view bytes);

// Takes the answer at the start of `s` into `r`: its length, 0 when `s`
// starts with none, npos when it is cut off.
size_t take_picture_reply(std::string_view s, PictureReplies& r);

// Sends `queries` (which end with the device attributes) on `fd` and reads
// until their answer comes or `timeout_ms` has passed.
PictureReplies ask_terminal(int fd, int timeout_ms, std::string_view queries = kPictureQueries);

struct PixelSize {
    int w = 0, h = 0;
};
// The text area in pixels as the kernel knows it, {0, 0} when not.
PixelSize terminal_pixel_size(int fd);

} // namespace host
