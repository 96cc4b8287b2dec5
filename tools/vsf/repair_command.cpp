#include "tools/vsf/commands.h"
#include "tools/vsf/film_repair.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include <cstdio>

namespace vsf {

int repair_command(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return command_error("repair: which film? vsf repair FILM.VSF");
    const std::string& path = args[0];
    const std::string name = host::message_name(path);
    std::string film, why;
    if (!read_file(path.c_str(), film, why))
        return command_error("cannot read " + name + ": " + why);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(film.data()),
                                         film.size());
    const Repaired r = repair_film(bytes);
    if (!r.fault) {
        std::printf("%s: sound, %u records, %zu bytes; nothing to cut\n", name.c_str(), r.records,
                    film.size());
        return 0;
    }
    if (!r.torn) {
        std::fprintf(stderr, "vsf: %s: %s; not a torn tail, so nothing is cut\n", name.c_str(),
                     fault_text(*r.fault).c_str());
        return 1;
    }
    // Written whole beside the old film and renamed over it, with its
    // permissions; a link is followed, so the film it names is repaired.
    const std::string e = host::write_output_file(
        path, {reinterpret_cast<const char*>(r.film.data()), r.film.size()});
    if (!e.empty()) return command_error(e);
    std::printf("%s: %u bytes of a torn tail cut off; sound, %u records, %zu bytes\n", name.c_str(),
                uint32_t(film.size()) - r.fault->offset, r.records, r.film.size());
    return 0;
}

} // namespace vsf
