/*
 * Converts command-line words from UTF-8 to code page 437 one at a time and stops at the first
 * that fails, so a caller gets either the full list or the position and character at fault.
 */
#include "apps/common/command_words.h"

#include "host/i18n.h"
#include "pc/cp437.h"

#include <cstdio>

namespace apps {

CommandWords command_words(std::span<const std::string> utf8) {
    CommandWords r;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto word = pc::utf8_to_cp437(utf8[i], &r.bad);
        if (!word) {
            r.words.clear();
            r.bad_word = i + 1;
            return r;
        }
        r.words.push_back(std::move(*word));
    }
    return r;
}

CommandWords command_words(int argc, char** argv) {
    // With argc 0 both ends are argv itself and the list is empty, where argv + 1 would start past
    // the end.
    std::vector<std::string> utf8(argv + std::min(argc, 1), argv + argc);
    return command_words(utf8);
}

int refuse_words(std::string_view program, const CommandWords& w) {
    std::fprintf(stderr, _("%.*s: \"%s\" has no character in code page 437\n"), int(program.size()),
                 program.data(), w.bad.c_str());
    return kCannotRun;
}

} // namespace apps
