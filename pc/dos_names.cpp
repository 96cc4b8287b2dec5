/*
 * Maps the names of a host folder to what a DOS program sees, and finds the entry a typed name
 * means. Host names are converted to code page 437 and kept as short names where they fit 8.3; the
 * rest are reduced to a basis from which a free numbered alias is built. Lookups then search the
 * finished list. Nothing is kept between calls, so the aliases follow from the set of names alone.
 */
#include "pc/dos_names.h"

#include "pc/cp437.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace pc {

namespace {

constexpr std::string_view kNotInNames = "\"*+,/:;<=>?[\\]|";
constexpr size_t kBaseLength = 8, kExtensionLength = 3;

// The dot passes here, since the callers deal with it themselves.
bool valid_name_char(uint8_t c) {
    return c > 0x20 && c != 0x7F && kNotInNames.find(char(c)) == std::string_view::npos;
}

// The host name in code page 437, or nothing when a character has no byte
// there or the name is no UTF-8.
std::optional<std::string> host_name_to_cp437(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        Utf8Char c = utf8_decode(utf8);
        if (c.status != Utf8Char::Status::Ok || c.cp < 0x20) return std::nullopt;
        auto b = unicode_to_cp437(c.cp);
        if (!b) return std::nullopt;
        out += char(*b);
        utf8.remove_prefix(c.length);
    }
    return out;
}

// What an alias is made from: the name in upper case without blanks and
// leading dots, characters that cannot stand in a short name as '_', the
// extension after the last dot.
struct AliasBasis {
    std::string base, extension;
};

AliasBasis alias_basis(std::string_view host_name) {
    std::string cp;
    for (std::string_view rest = host_name; !rest.empty();) {
        Utf8Char c = utf8_decode(rest);
        // A zero length would never advance the loop, so the whole rest is then taken as one
        // character.
        size_t used = c.length ? c.length : rest.size();
        std::optional<uint8_t> b;
        if (c.status == Utf8Char::Status::Ok) b = unicode_to_cp437(c.cp);
        cp += b && valid_name_char(*b) ? char(cp437_upper_dos(*b)) : (b == ' ' ? ' ' : '_');
        rest.remove_prefix(used);
    }
    std::erase(cp, ' ');
    cp.erase(0, std::min(cp.find_first_not_of('.'), cp.size()));
    AliasBasis a;
    // "My long.file.text" has become "MYLONG.FILE.TEXT" by now: the extension is "TEX", the base
    // "MYLONGFILE", and the first alias tried is MYLONG~1.TEX.
    size_t dot = cp.rfind('.');
    if (dot != std::string::npos) {
        a.extension = cp.substr(dot + 1, kExtensionLength);
        cp.resize(dot);
    }
    std::erase(cp, '.');
    a.base = cp.empty() ? "_" : cp;
    return a;
}

// The number takes its room from the base: ~1 leaves six characters of it, ~10 leaves five.
std::string next_free_alias(const AliasBasis& a, const std::set<std::string>& taken) {
    for (int n = 1;; ++n) {
        std::string tail = "~" + std::to_string(n);
        std::string alias = a.base.substr(0, kBaseLength - tail.size()) + tail;
        if (!a.extension.empty()) alias += "." + a.extension;
        if (!taken.count(alias)) return alias;
    }
}

} // namespace

bool dos_fits_83(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > kBaseLength || ext.size() > kExtensionLength) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    auto valid = [](std::string_view part) {
        // The dot test catches a second dot: "A.B.C" splits at the first one into "A" and "B.C",
        // which is short enough to pass the length check.
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return valid_name_char(uint8_t(c)) && c != '.'; });
    };
    return valid(base) && valid(ext);
}

std::vector<DosName> dos_names(std::vector<std::string> host_names) {
    std::sort(host_names.begin(), host_names.end());
    std::vector<DosName> names;
    std::set<std::string> taken;
    for (auto& host : host_names) {
        DosName n{std::move(host), std::nullopt, {}};
        n.long_name = host_name_to_cp437(n.host);
        if (n.long_name && dos_fits_83(*n.long_name) &&
            !taken.count(cp437_upper_dos(*n.long_name))) {
            n.short_name = cp437_upper_dos(*n.long_name);
            taken.insert(n.short_name);
        }
        names.push_back(std::move(n));
    }
    // Aliases wait until the names that fit have their places. "A long name.txt" sorts before
    // "ALONGN~1.TXT", yet must become ALONGN~2.TXT because the other file owns the first alias.
    for (auto& n : names) {
        if (!n.short_name.empty()) continue;
        n.short_name = next_free_alias(alias_basis(n.host), taken);
        taken.insert(n.short_name);
    }
    return names;
}

std::vector<DosName> dos_names_of_folder(int dir_fd, int* error) {
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
    // caller's stays open.
    int fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    DIR* d = fd < 0 ? nullptr : fdopendir(fd);
    if (!d) {
        if (error) *error = errno;
        if (fd >= 0) ::close(fd);
        return {};
    }
    // The duplicate shares its read position with `dir_fd`, so an earlier listing could have left
    // it at the end.
    rewinddir(d);
    std::vector<std::string> host_names;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") host_names.emplace_back(name);
    }
    closedir(d);
    if (error) *error = 0;
    return dos_names(std::move(host_names));
}

// `room` counts the characters still accepted in the current part: 8 for the base, 3 after the
// first dot. Surplus ones are dropped, so "longfilename.text" gives "LONGFILE.TEX".
std::string dos_short_name(std::string_view name) {
    std::string out;
    int room = 8;
    bool dot = false;
    for (uint8_t c : name) {
        c = cp437_upper_dos(c);
        if (c <= 0x20) continue;
        if (c == '.') {
            if (!dot) {
                dot = true;
                room = 3;
                out += '.';
            } else if (room == 3) {
                // A dot straight after the first is kept and closes the name, so ".." comes
                // through whole; a later one is dropped, and "A.B.C" becomes "A.BC".
                room = 0;
                out += '.';
            }
            continue;
        }
        if (room > 0) {
            out += char(c);
            --room;
        }
    }
    return out;
}

// Returns a pointer into `names`, valid while that vector lives unchanged. Each looser match has
// its own pass over the whole list, so an exact spelling further down beats a match in another
// case nearer the top.
const DosName* dos_entry_for(const std::vector<DosName>& names, std::string_view typed) {
    // "README." is DOS's way of writing a name without an extension.
    if (typed.size() > 1 && typed.back() == '.' && typed != "..") typed.remove_suffix(1);
    for (const auto& n : names)
        if (n.long_name == typed) return &n;
    std::string wanted = cp437_upper_dos(typed);
    for (const auto& n : names)
        if (n.long_name && cp437_upper_dos(*n.long_name) == wanted) return &n;
    for (const auto& n : names)
        if (n.short_name == wanted) return &n;
    return nullptr;
}

DosDevice dos_device_named(std::string_view component) {
    struct Named {
        std::string_view name;
        DosDevice device;
    };
    static constexpr Named kDevices[] = {
        {"NUL", DosDevice::Nul},       {"CON", DosDevice::Con},       {"PRN", DosDevice::NotReady},
        {"AUX", DosDevice::NotReady},  {"COM1", DosDevice::NotReady}, {"COM2", DosDevice::NotReady},
        {"COM3", DosDevice::NotReady}, {"COM4", DosDevice::NotReady}, {"LPT1", DosDevice::NotReady},
        {"LPT2", DosDevice::NotReady}, {"LPT3", DosDevice::NotReady},
    };
    // "PRN:" names the device as well as "PRN".
    if (!component.empty() && component.back() == ':') component.remove_suffix(1);
    // Cutting at the first dot makes "nul.txt" match NUL; the table holds its names in upper case.
    std::string base = cp437_upper_dos(component.substr(0, component.find('.')));
    for (const auto& d : kDevices)
        if (d.name == base) return d.device;
    return DosDevice::None;
}

} // namespace pc
