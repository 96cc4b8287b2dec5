#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// How the names of one host folder look to DOS programs, the way a
// long-name file system shows them: a name that fits 8.3 is its own short
// name; any other name gets a unique alias (VORTRA~1.VSF), handed out in the
// byte order of the host names so that a folder's listing always gives the
// same aliases. Of names that differ in case alone (SHOW.VSF, show.vsf) the
// first in byte order keeps its short name, the others get aliases, so that
// each is reached by a name of its own. Long names are held in code page 437; a name with a
// character code page 437 lacks (or that is no UTF-8) has none and is
// reached by its alias alone.
struct DosName {
    std::string host;                     // as the host spells it (UTF-8)
    std::optional<std::string> long_name; // code page 437, when it has one
    std::string short_name;               // upper case 8.3: the name itself or its alias
};

std::vector<DosName> dos_names(std::vector<std::string> host_names);

// The entry a typed name component (code page 437) opens: the exact
// spelling first, then the same name in any case (the first of several in
// byte order), then an alias. A dot at the end stands for no extension.
// Null when none matches: a name is never cut to find a near match.
const DosName* dos_entry_for(const std::vector<DosName>& names, std::string_view typed);

// Whether a code page 437 name is a valid 8.3 name: one to eight characters,
// an optional dot with one to three more, none of them blanks, control
// bytes or the characters DOS keeps out of names.
bool dos_fits_83(std::string_view name);

// The names of the host folder open as `dir_fd` (which stays open) as
// dos_names gives them; empty with `error` (errno) set when the folder
// cannot be read.
std::vector<DosName> dos_names_of_folder(int dir_fd, int* error = nullptr);

// The devices DOS has in every folder, whatever extension follows their
// name (NUL.TXT is NUL): NUL swallows what is written and reads empty, CON
// is the screen and the keyboard, and the ports a PC of this kind has
// nothing on (PRN, AUX, COM1-COM4, LPT1-LPT3) are not ready.
enum class DosDevice { None, Nul, Con, NotReady };
// The device a name component (code page 437) names; None for a file name.
DosDevice dos_device_named(std::string_view component);

// A name as a program brings it into 8.3 shape before it hands it to DOS
// (a search pattern, the name of a file to make): upper case, blanks and
// control bytes dropped, the name cut to 8 and the extension to 3
// characters, a second dot dropped.
std::string dos_short_name(std::string_view name);

} // namespace pc
