/*
 * Cuts the torn tail off a film. The film is scanned first, and one that is sound, or whose fault
 * is of another kind, is left as it is, with status 0 or 1. Otherwise the part to keep is copied
 * to a new file that takes the old one's place on commit. A read that fails during the scan or the
 * copy arrives as an exception, which repair_command turns into a message.
 */
#include "tools/vsf/commands.h"
#include "tools/vsf/film_repair.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include <cstdio>

namespace vsf {

namespace {

int repair(FilmSource& film, const std::string& path) {
    const std::string name = host::message_name(path);
    const Repaired r = repair_film(film);
    if (!r.fault) {
        std::printf("%s: sound, %llu records, %llu bytes; nothing to cut\n", name.c_str(),
                    (unsigned long long)r.records, (unsigned long long)film.size());
        return 0;
    }
    if (!r.torn) {
        std::fprintf(stderr, "vsf: %s: %s; not a torn tail, so nothing is cut\n", name.c_str(),
                     fault_text(*r.fault).c_str());
        return 1;
    }
    // Written whole beside the old film and renamed over it, with its
    // permissions; a link is followed, so the film it names is repaired.
    host::OutputFile out(path);
    if (!out.open()) return command_error(out.error());
    // The old film is still being read while this writes. If a read throws here, commit() is not
    // reached.
    repaired_film(film, r, [&](std::span<const uint8_t> b) { out.write(b.data(), b.size()); });
    if (const std::string e = out.commit(); !e.empty()) return command_error(e);
    // The tail is counted from the fault to the end: 1000 bytes with the fault at 990 reports 10.
    std::printf("%s: %llu bytes of a torn tail cut off; sound, %llu records, %llu bytes\n",
                name.c_str(), (unsigned long long)(film.size() - r.fault->offset),
                (unsigned long long)r.records, (unsigned long long)r.size);
    return 0;
}

} // namespace

int repair_command(const std::vector<std::string>& args) {
    // A film whose name starts with a dash has to be given as ./-name.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return command_error("repair: which film? vsf repair FILM.VSF");
    const std::string& path = args[0];
    const std::string name = host::message_name(path);
    FilmSource film;
    std::string why;
    if (!film.open(path.c_str(), why)) return command_error("cannot read " + name + ": " + why);
    try {
        return repair(film, path);
    } catch (const FilmReadError& e) {
        return command_error("cannot read " + name + ": " + e.why);
    }
}

} // namespace vsf
