/*
 * Answers the folder calls of DOS from the host's file system: changing a drive's current folder,
 * telling it as DOS text and listing names by wildcard. Paths go through DosFiles::resolve, which
 * walks them to a host path, and the names shown come from dos_names_of_folder. The current
 * folders are kept in DosFiles as host paths; the text with backslashes is worked out anew on each
 * request.
 */
#include "pc/dos_dirs.h"

#include "pc/dos_names.h"
#include "pc/machine.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace pc {

namespace {

// Name and extension as the eleven bytes of a directory entry, wildcards
// spread: "*.T?T" gives "????????T?T".
std::string fields_of(std::string_view name) {
    std::string out(11, ' ');
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    auto fill = [&](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                // Whatever follows a star in its field is ignored: "A*B" fills the same as "A*".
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

// The host folder a drive's root stands for: a mounted folder, else the
// host's root (C:).
std::string root_of(const Machine& m, int drive) {
    const auto& drives = m.config().drives;
    if (auto it = drives.find(char('A' + drive)); it != drives.end()) {
        std::string root = it->second;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }
    return "/";
}

} // namespace

std::string DosFiles::current_dir(int drive) const {
    if (auto it = cwd_.find(drive); it != cwd_.end()) return it->second;
    if (m_.config().drives.count(char('A' + drive))) return root_of(m_, drive);
    return host_cwd_;
}

void DosFiles::set_current_dir(int drive, std::string host_path) {
    cwd_[drive] = std::move(host_path);
}

// The added "." makes the folder part end in a component resolve() accepts: "C:\SUB\X.TXT" gives
// "C:\SUB\." and "X.TXT". The second half points into the caller's path and lives no longer than
// it.
std::pair<std::string, std::string_view> dos_split_folder(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    if (cut == std::string_view::npos) return {".", path};
    return {std::string(path.substr(0, cut + 1)) + ".", path.substr(cut + 1)};
}

// Short names are padded with blanks and "?" accepts a blank, so "A?" matches "A". Case is not
// folded here; both sides must come in the same case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    std::string p = fields_of(pattern), n = fields_of(name);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

uint16_t dos_change_dir(Machine& m, std::string_view path) {
    m.dos.check_break();
    // "\" and "D:" name a folder, not an entry in it.
    std::string dir(path);
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') dir += '.';
    DosFiles::Resolved r = m.files.resolve(dir);
    // resolve() reports a missing last component as error 2; here that component is a folder,
    // hence 3.
    if (r.drive_not_ready || r.error == doserr::kFileNotFound) return doserr::kPathNotFound;
    if (r.error) return r.error;
    struct stat st {};
    if (stat(r.host_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return doserr::kPathNotFound;
    m.files.set_current_dir(r.drive, r.host_path);
    return 0;
}

std::string dos_current_dir_text(Machine& m, int drive) {
    std::string root = root_of(m, drive), here = m.files.current_dir(drive);
    std::string rest = here.size() > root.size() ? here.substr(root.size()) : "";
    std::string out;
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        std::string part = rest.substr(start, slash - start);
        if (!part.empty()) {
            // The host name stands in when the listing of the folder above has no entry for it.
            std::string shown = part;
            for (const DosName& n : dos_names_of_folder(here.substr(0, root.size() + start)))
                if (n.host == part) shown = n.short_name;
            out += (out.empty() ? "" : "\\") + shown;
        }
        start = slash + 1;
    }
    return out;
}

std::vector<std::string> dos_find(Machine& m, std::string_view pattern, bool folders) {
    m.dos.check_break();
    auto [folder, name] = dos_split_folder(pattern);
    std::string wanted = dos_short_name(name);
    std::vector<std::string> found;
    if (wanted.empty()) return found;
    DosFiles::Resolved r = m.files.resolve(folder);
    if (r.error || r.drive_not_ready) return found;
    for (const DosName& n : dos_names_of_folder(r.host_path)) {
        const std::string& host_name = n.host;
        const std::string& shown = n.short_name;
        if (!dos_wildcard_match(wanted, shown)) continue;
        struct stat st {};
        std::string full = r.host_path + (r.host_path.back() == '/' ? "" : "/") + host_name;
        if (stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) ? !folders : !S_ISREG(st.st_mode)) continue;
        found.push_back(shown);
    }
    std::sort(found.begin(), found.end());
    // Host names that differ only in case, such as demo.vsf and DEMO.VSF, share one short name;
    // sorted side by side, they come out once.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace pc
