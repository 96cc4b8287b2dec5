#pragma once
#include "host/terminal/term_caps.h"

#include <span>
#include <string>
#include <vector>

namespace host {

// How a picture reaches the terminal: one of the pixel protocols, or
// Unicode block symbols in coloured cells.
enum class PictureProtocol { Symbols, Kitty, Sixel, Iterm2 };
// The symbols a picture is made of: the half and quarter blocks (which
// every terminal font draws whole; the finer eighths come out uneven in
// cells of 13 pixels), the half blocks only (the Linux console's font), or
// ASCII where the terminal takes no UTF-8.
enum class PictureGlyphs { Blocks, HalfBlocks, Ascii };

struct PictureChoice {
    PictureProtocol protocol = PictureProtocol::Symbols;
    ColourDepth colours = ColourDepth::Ansi16; // of the symbols
    PictureGlyphs glyphs = PictureGlyphs::Blocks;
    bool operator==(const PictureChoice&) const = default;
};

// What the terminal said to the queries (see picture_queries.h).
struct PictureAnswers {
    bool answered = false; // the primary device attributes came back
    bool sixel = false;    // ... and name sixel graphics
    bool kitty = false;    // the kitty graphics query was answered OK

    // Takes in what `more` answered too.
    void add(const PictureAnswers& more) {
        answered = answered || more.answered;
        sixel = sixel || more.sixel;
        kitty = kitty || more.kitty;
    }
};

// The environment as NAME=value words.
std::vector<std::string> picture_environment();

// Inside tmux or screen: they pass no pixel protocol through, and answer
// queries themselves.
bool picture_in_multiplexer(std::span<const std::string> env);

// Whether the terminal's own answers are needed: the terminal database
// knows no pixel protocol for it, and no multiplexer stands in between.
bool picture_ask_terminal(std::span<const std::string> env);

// Kitty graphics, sixel or iTerm2 where the terminal database or the
// terminal's answers name one (in that order), symbols otherwise and always
// inside a multiplexer; the symbols in the colours and characters of `caps`.
PictureChoice choose_picture(std::span<const std::string> env, const PictureAnswers& answers,
                             const TermCaps& caps);

} // namespace host
