#pragma once
#include <string>
#include <string_view>

// The language of what the programs and tools say on the host's side: help,
// messages, standard error. The source texts are English; a catalogue gives
// them in the language of the locale's messages (LC_ALL, LC_MESSAGES, LANG;
// LANGUAGE too, where the locale is not C). What the PC's programs show on
// the PC's screen is theirs and never goes through here.

namespace host {

// Reads the locale's message category from the environment and finds the
// catalogue: beside the program in the build tree (../locale), else where the
// package puts it (../share/locale). Leaves every other category, the
// character type among them, in the C locale. Called first by every main.
void messages_init();

// `english` in the language of the messages, in UTF-8; itself when the
// catalogue has no text for it or the locale asks for English.
const char* tr(const char* english);

// Spaces as wide on a terminal as `text` (UTF-8): what lines up the lines
// under a translated "usage: ".
std::string blank_as_wide(std::string_view text);

} // namespace host

// The marks the catalogue's extraction looks for: _ translates, N_ only marks
// a text kept in a table and translated where it is shown.
#define _(english) ::host::tr(english)
#define N_(english) english
