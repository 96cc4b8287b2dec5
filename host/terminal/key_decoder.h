#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

// What the first bytes of terminal input stand for.
struct KeyDecode {
    enum class Kind {
        Key,      // `word` is the BIOS key word
        Break,    // Ctrl-C: the PC's Ctrl-Break
        Skip,     // not a key (an unknown sequence, a broken character)
        NeedMore, // the start of something longer
    };
    Kind kind;
    size_t length; // bytes taken (all but NeedMore)
    uint16_t word;
};

// How long a lone Esc waits for the rest of a sequence.
constexpr int kLoneEscMs = 30;

// Decodes the key at the start of `in` (xterm, VT220, rxvt, the Linux console,
// tmux and screen). With `more_may_follow` false (the lone-Esc time is up) an
// unfinished sequence is an Esc on its own and an unfinished character is
// skipped, so NeedMore never comes back.
KeyDecode decode_key(std::string_view in, bool more_may_follow = true);

} // namespace host
