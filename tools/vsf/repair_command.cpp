#include "tools/vsf/commands.h"
#include "tools/vsf/film_repair.h"
#include "tools/vsf/film_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vsf {

namespace {

// Puts `bytes` in place of the file at `path` whole or not at all: written
// to a new file beside it (same folder, so same file system), forced to the
// disk, given the old file's permissions, then renamed over it. Empty when
// done, else why not. A link is followed: the film it names is repaired.
std::string replace_file(const std::string& path, std::span<const uint8_t> bytes) {
    std::error_code ec;
    const std::string target = std::filesystem::canonical(path, ec).string();
    if (ec) return ec.message();
    struct stat st {};
    if (stat(target.c_str(), &st) != 0) return std::strerror(errno);
    std::string temp = target + ".repair-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    int error = write_fully(fd, bytes);
    if (!error && fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temp.c_str());
        return std::strerror(error);
    }
    return {};
}

} // namespace

int repair_command(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return command_error("repair: which film? vsf repair FILM.VSF");
    const std::string& path = args[0];
    std::string film, why;
    if (!read_file(path.c_str(), film, why))
        return command_error("cannot read " + path + ": " + why);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(film.data()),
                                         film.size());
    const Repaired r = repair_film(bytes);
    if (!r.fault) {
        std::printf("%s: sound, %u records, %zu bytes; nothing to cut\n", path.c_str(), r.records,
                    film.size());
        return 0;
    }
    if (!r.torn) {
        std::fprintf(stderr, "vsf: %s: %s; not a torn tail, so nothing is cut\n", path.c_str(),
                     fault_text(*r.fault).c_str());
        return 1;
    }
    why = replace_file(path, r.film);
    if (!why.empty()) return command_error("cannot write " + path + ": " + why);
    std::printf("%s: %u bytes of a torn tail cut off; sound, %u records, %zu bytes\n", path.c_str(),
                uint32_t(film.size()) - r.fault->offset, r.records, r.film.size());
    return 0;
}

} // namespace vsf
