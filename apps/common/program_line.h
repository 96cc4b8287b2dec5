#pragma once
#include "apps/common/command_words.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace apps {

// The extensions the programs put on the name of the file they open.
constexpr std::string_view kFilmExtension = ".VSF", kBatchExtension = ".BAT";

using Drives = std::map<char, std::string>; // drive letter -> host folder

// "X=DIR" from --drive: DIR, a folder, becomes drive X:. An error message
// when it is not that, else "".
std::string add_drive(std::string_view value, Drives& drives);

// C: is the current folder unless a --drive gave it another.
void add_current_folder_as_c(Drives& drives);

// The program's words as DOS is handed them, in code page 437. A word that
// names a host file or folder (as typed, or the first word with the
// program's `extension` added) is handed over as that file's DOS name: in
// a folder of one of `drives` the name on that drive (in C:'s root its bare
// 8.3 name or alias), elsewhere on the next free letter, which is mounted
// at the file's folder and added to `drives`. The exact spelling wins over
// the same name in another case. Words that name nothing go as they are.
CommandWords dos_words(std::span<const std::string> utf8, Drives& drives,
                       std::string_view extension);

// A DOS program's Linux command line: leading --drive X=DIR (or
// --drive=X=DIR) options, then the program's words (see dos_words).
struct ProgramLine {
    Drives drives;
    CommandWords words;
    std::string error; // what is wrong with a --drive
};
ProgramLine program_line(std::span<const std::string> utf8, std::string_view extension);

} // namespace apps
