/*
 * Names are reduced the same way when a program is added and when it is looked up, so a search is
 * a plain comparison.
 */
#include "pc/programs.h"

#include "pc/cp437.h"

namespace pc {

std::string program_base_name(std::string_view dos_name) {
    if (size_t cut = dos_name.find_last_of("\\/:"); cut != std::string_view::npos)
        dos_name.remove_prefix(cut + 1);
    std::string name;
    for (uint8_t c : dos_name) name += char(cp437_upper_ascii_letters(c));
    // The extension starts at the first dot: C:\GAMES\play.exe gives PLAY, but A.B.EXE gives an
    // empty name.
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        std::string ext = name.substr(dot);
        if (ext != ".EXE" && ext != ".COM") return {};
        name.resize(dot);
    }
    return name;
}

void ProgramTable::add(std::string_view name, ProgramEntry entry) {
    programs_.push_back({program_base_name(name), std::move(entry)});
}

const ProgramEntry* ProgramTable::find(std::string_view dos_name) const {
    std::string name = program_base_name(dos_name);
    // Keeps entries stored under an empty name from matching.
    if (name.empty()) return nullptr;
    for (const auto& p : programs_)
        if (p.name == name) return &p.entry;
    return nullptr;
}

} // namespace pc
