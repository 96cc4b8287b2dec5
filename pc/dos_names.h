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
// same aliases. Long names are held in code page 437; a name with a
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
const DosName* dos_find(const std::vector<DosName>& names, std::string_view typed);

// Whether a code page 437 name is a valid 8.3 name: one to eight characters,
// an optional dot with one to three more, none of them blanks, control
// bytes or the characters DOS keeps out of names.
bool dos_fits_83(std::string_view name);

// The names of a host folder as dos_names gives them; empty with `error`
// (errno) set when the folder cannot be read.
std::vector<DosName> dos_names_of_folder(const std::string& host_dir, int* error = nullptr);

// A name as a program brings it into 8.3 shape before it hands it to DOS
// (a search pattern, the name of a file to make): upper case, blanks and
// control bytes dropped, the name cut to 8 and the extension to 3
// characters, a second dot dropped.
std::string dos_short_name(std::string_view name);

// Upper case as DOS has it for code page 437, the accented letters with a
// capital of their own included.
uint8_t dos_upper(uint8_t c);
std::string dos_upper(std::string_view s);

} // namespace pc
