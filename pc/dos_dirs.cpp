/*
 * Changes and reports the current folder of a drive and lists the names that match a wildcard
 * pattern. DosFiles::resolve turns the DOS path into a drive root and a relative host path, which
 * are then opened beneath that root. Entries are compared and shown by their short names but
 * opened by their host names. The current folder itself is kept in DosFiles as a host path, so a
 * change made here decides where later relative paths start.
 */
#include "pc/dos_dirs.h"

#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"
#include "pc/host_root.h"
#include "pc/machine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

// Name and extension as the eleven bytes of a directory entry, wildcards
// spread: "*.T?T" gives "????????T?T".
std::string fields_of(std::string_view name) {
    std::string out(11, ' ');
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    // Characters beyond the width are dropped, and so is what follows a star in the same field:
    // "A*B" becomes A and seven question marks.
    auto fill = [&](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

} // namespace

// The separator stays with the folder, so "\X" splits into "\." and "X" and still means the root.
// The name is a view into the caller's path and must not outlive it.
std::pair<std::string, std::string_view> dos_split_folder(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string_view::npos) return {".", path};
    return {std::string(path.substr(0, cut + 1)) + ".", path.substr(cut + 1)};
}

// A question mark also matches the padding blank, so "A?.TXT" finds A.TXT. Case is not folded
// here; both sides must come in the same case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    std::string p = fields_of(pattern), n = fields_of(name);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

uint16_t dos_change_dir(Machine& m, std::string_view path) {
    m.dos.check_break();
    // "\\" and "D:" name a folder, not an entry in it.
    std::string dir(path);
    // Without the dot, resolve would look up an entry with an empty name as the last component.
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') dir += '.';
    DosFiles::Resolved r = m.files.resolve(dir);
    if (r.drive_not_ready || r.error == doserr::kFileNotFound) return doserr::kPathNotFound;
    if (r.error) return r.error;
    if (r.device != DosDevice::None) return doserr::kPathNotFound;
    // The descriptor serves only as proof that the path is a folder that can be reached beneath
    // the root.
    int fd = DosFiles::open_resolved(r, O_PATH | O_DIRECTORY);
    if (fd < 0) return fd == -EXDEV ? doserr::kAccessDenied : doserr::kPathNotFound;
    ::close(fd);
    m.files.set_current_dir(r.drive, r.host_path);
    return 0;
}

// For "home/user" the first pass lists the root to find "home", the second lists "home" to find
// "user". A folder that cannot be listed leaves the host name as the text.
std::string dos_current_dir_text(Machine& m, int drive) {
    DosFiles::Resolved here = m.files.resolve(std::string(1, char('A' + drive)) + ":.");
    if (here.error || here.drive_not_ready) return {};
    HostRoot root(here.root);
    std::string out, parent;
    size_t start = 0;
    const std::string& rest = here.relative;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        std::string part = rest.substr(start, slash - start);
        std::string shown = part;
        if (int fd = root.open(parent, O_RDONLY | O_DIRECTORY); fd >= 0) {
            for (const DosName& n : dos_names_of_folder(fd))
                if (n.host == part) shown = n.short_name;
            ::close(fd);
        }
        out += (out.empty() ? "" : "\\") + shown;
        parent = rest.substr(0, slash);
        start = slash + 1;
    }
    return out;
}

std::vector<std::string> dos_matching_names(Machine& m, std::string_view pattern, bool folders) {
    m.dos.check_break();
    auto [folder, name] = dos_split_folder(pattern);
    std::string wanted = dos_short_name(name);
    std::vector<std::string> found;
    if (wanted.empty()) return found;
    DosFiles::Resolved r = m.files.resolve(folder);
    if (r.error || r.drive_not_ready || r.device != DosDevice::None) return found;
    HostRoot root(r.root);
    int dir = root.open(r.relative, O_RDONLY | O_DIRECTORY);
    if (dir < 0) return found;
    std::vector<DosName> names = dos_names_of_folder(dir);
    ::close(dir);
    for (const DosName& n : names) {
        if (!dos_wildcard_match(wanted, n.short_name)) continue;
        // What lies outside the drive (a link that leads out) is not shown.
        int fd = root.open(r.relative.empty() ? n.host : r.relative + "/" + n.host, O_PATH);
        if (fd < 0) continue;
        struct stat st {};
        bool seen = fstat(fd, &st) == 0;
        ::close(fd);
        // Folders pass only on request; anything else must be a regular file.
        if (!seen || (S_ISDIR(st.st_mode) ? !folders : !S_ISREG(st.st_mode))) continue;
        found.push_back(n.short_name);
    }
    std::sort(found.begin(), found.end());
    // unique removes only neighbours that are equal, so the sort has to come first.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace pc
