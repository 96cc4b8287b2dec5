/*
 * Splits the DOS command tail at spaces and tabs and starts the slideshow with the word it finds.
 */
#include "slideshow/diaschau.h"

#include "pc/dos.h"
#include "pc/machine.h"
#include "slideshow/slideshow.h"

#include <algorithm>
#include <optional>
#include <string>

void diaschau_main(pc::Machine& m) {
    // The first word of the command tail names the show file.
    std::vector<uint8_t> tail = m.dos.command_tail();
    auto blank = [](uint8_t c) { return c == ' ' || c == '\t'; };
    auto start = std::find_if_not(tail.begin(), tail.end(), blank);
    auto end = std::find_if(start, tail.end(), blank);
    std::optional<std::string> name;
    // An empty or all-blank tail leaves name unset instead of holding an empty string.
    if (start != end) name.emplace(start, end);
    slideshow::SLIDESHOW(m, name);
}
