#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"
#include "player/windows/win_area.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace player {

// Action bits, for what an error window offers and for what was chosen.
constexpr uint16_t CHOICE_CONFIRM = 1;     // B (C in English), Esc, F10
constexpr uint16_t CHOICE_ABORT = 2;       // A, back to the caller
constexpr uint16_t CHOICE_IGNORE = 4;      // I
constexpr uint16_t CHOICE_RETRY = 8;       // W (R in English)
constexpr uint16_t CHOICE_ABORT_EXIT = 16; // A, and the program ends with 1

constexpr uint16_t ERR_WIN_GERMAN = 49;
// The player's own codes beside the DOS error codes.
constexpr uint16_t ERR_NOT_IN_CURRENT_DIR = 10001;
constexpr uint16_t ERR_NO_MEMORY_FOR = 10002;

// The error window's state in one run: the language's action labels and
// notices, and the nesting of error windows. German at start.
struct ErrWinState {
    static constexpr size_t kLabelMax = 31;
    explicit ErrWinState(uint16_t language = ERR_WIN_GERMAN);
    uint16_t language;
    std::array<CountedString, 4> labels{CountedString(kLabelMax), CountedString(kLabelMax),
                                        CountedString(kLabelMax), CountedString(kLabelMax)};
    CountedString low_memory{kLabelMax}, no_text{kLabelMax};
    WinNesting nesting;
};

// German for 49, English for any other code; resets the nesting of windows.
void err_win_init(pc::Machine& m, uint16_t language);

// Shows the message for `code` with the placeholders %1 to %9 filled from the
// "/"-separated fields of `info` in a red-framed window, beeps, and waits for
// the key of an offered action. Returns the chosen action; with
// CHOICE_ABORT_EXIT chosen the program ends with exit code 1 instead.
uint16_t err_win_show(pc::Machine& m, uint16_t code, const CountedString& info, uint16_t offered);

// The red notice at the right end of the top row, and a beep.
void err_win_low_memory(pc::Machine& m);

// The message err_win_show puts in its window, placeholders filled.
CountedString err_win_message(pc::Machine& m, uint16_t code, const CountedString& info,
                              uint16_t offered);

// The lines of a window text, split at the line separator 60h (one at the
// very end starts no further line), each cut to max_len bytes.
std::vector<std::string_view> err_win_text_lines(std::string_view text, size_t max_len);

} // namespace player
