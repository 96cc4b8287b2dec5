#pragma once
#include "host/terminal/picture_queries.h"
#include "host/terminal/term_caps.h"

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Raises `caps`' colour depth to what the terminal on `fd` proves it has,
// where that could change it (colour_proof_wanted): inside tmux by what
// tmux says it passes on, elsewhere by the terminal's answers to
// kColourQueries, asked in one round with the picture queries where those
// are due (picture_ask_terminal). Keys typed meanwhile are appended to
// `typed`. The terminal's replies, when it was asked, for the picture.
std::optional<PictureReplies> raise_colours(int fd, TermCaps& caps, const TermEnv& env,
                                            std::string& typed);

// tmux's list of the features of the terminal it shows the pane on (its
// client_termfeatures): whether RGB is among them.
bool tmux_features_rgb(std::string_view features);

} // namespace host
