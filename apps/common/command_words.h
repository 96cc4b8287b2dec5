#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apps {

// What a program's main returns when it could not run at all: no terminal
// or display, or a command-line word the PC cannot hold. No program ends
// with it on its own: waehle's codes count at most the 125 keys a command
// tail holds, the others' are smaller.
constexpr int kCannotRun = 126;

// The words after a program's name as DOS hands them to it: in code page
// 437, bytes that are no UTF-8 as they are.
struct CommandWords {
    std::vector<std::string> words; // all of them, when each converts
    // Else the first word (counting from 1) that holds a character code page
    // 437 lacks, and that character.
    size_t bad_word = 0;
    std::string bad;
    bool ok() const { return bad_word == 0; }
};
CommandWords command_words(std::span<const std::string> utf8);
// argv[1] onwards.
CommandWords command_words(int argc, char** argv);

// Says on standard error which character of the words cannot be held, and
// returns kCannotRun.
int refuse_words(std::string_view program, const CommandWords& w);

} // namespace apps
