/*
 * Holds the fixed table of DOS programs with their entry functions and file extensions, and gives
 * it out as a list, by name or as entries in a machine's program table.
 */
#include "apps/common/programs.h"

#include "apps/common/program_line.h"
#include "batch/stapel.h"
#include "keyprompt/waehle.h"
#include "pc/programs.h"
#include "player/core/vsplay.h"
#include "slideshow/diaschau.h"

namespace apps {

namespace {
constexpr Program kPrograms[] = {
    {"waehle", waehle_main, {}},
    {"diaschau", diaschau_main, {}},
    {"vsplay", vsplay_main, kFilmExtension},
    {"stapel", stapel_main, kBatchExtension},
};
} // namespace

std::span<const Program> programs() {
    return kPrograms;
}

const Program* find_program(std::string_view name) {
    // Both names are reduced by the same function before they are compared, and an empty result
    // matches nothing.
    std::string wanted = pc::program_base_name(name);
    for (const auto& p : kPrograms)
        if (!wanted.empty() && pc::program_base_name(p.name) == wanted) return &p;
    return nullptr;
}

void install_programs(pc::Machine& m) {
    for (const auto& p : kPrograms) m.program_table.add(p.name, p.entry);
}

} // namespace apps
