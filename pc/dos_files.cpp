#include "pc/dos_files.h"

#include "pc/machine.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pc {

namespace {

constexpr uint8_t kReadFault = 0x0B;
constexpr int kRetryLimit = 3;

uint8_t upper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    switch (c) {
    case 0x84:
        return 0x8E;
    case 0x94:
        return 0x99;
    case 0x81:
        return 0x9A;
    }
    return c;
}

// Host names are UTF-8; the few non-ASCII letters a German name holds are
// brought to code page 437, anything else stands as '_'.
std::string host_name_to_cp437(std::string_view utf8) {
    struct Pair {
        const char* utf8;
        uint8_t cp;
    };
    static constexpr Pair kLetters[] = {{"\xC3\xA4", 0x84}, {"\xC3\xB6", 0x94}, {"\xC3\xBC", 0x81},
                                        {"\xC3\x84", 0x8E}, {"\xC3\x96", 0x99}, {"\xC3\x9C", 0x9A},
                                        {"\xC3\x9F", 0xE1}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = uint8_t(utf8[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& p : kLetters) {
            if (utf8.substr(i, 2) == p.utf8) {
                out += char(p.cp);
                i += 2;
                found = true;
                break;
            }
        }
        if (found) continue;
        out += '_';
        ++i;
        while (i < utf8.size() && (uint8_t(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

uint16_t dos_error_for(int err, bool last_component) {
    switch (err) {
    case ENOENT:
        return last_component ? doserr::kFileNotFound : doserr::kPathNotFound;
    case ENOTDIR:
        return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
        return doserr::kTooManyFiles;
    default:
        return doserr::kAccessDenied;
    }
}

std::string parent_of(const std::string& path, const std::string& root) {
    if (path == root) return root;
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return root.empty() ? "/" : root;
    std::string up = path.substr(0, slash);
    return up.size() < root.size() ? root : up;
}

std::string join(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string host_current_directory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return std::string(1, '/');
    return std::string(buf.data());
}

} // namespace

std::string dos_short_name(std::string_view name) {
    std::string out;
    int room = 8;
    bool dot = false;
    for (uint8_t c : name) {
        c = upper(c);
        if (c <= 0x20) continue;
        if (c == '.') {
            if (!dot) {
                dot = true;
                room = 3;
                out += '.';
            } else if (room == 3) {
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

DosFiles::DosFiles(Machine& m) : m_(m), host_cwd_(host_current_directory()) {}

DosFiles::~DosFiles() {
    close_all();
}

void DosFiles::close_owned_by(uint16_t psp) {
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (it->second.owner == psp) {
            ::close(it->second.fd);
            it = handles_.erase(it);
        } else {
            ++it;
        }
    }
}

void DosFiles::close_all() {
    for (auto& [handle, file] : handles_) ::close(file.fd);
    handles_.clear();
}

DosFiles::Resolved DosFiles::resolve(std::string_view path) const {
    Resolved r;
    std::string_view rest = path;
    char letter = char('A' + m_.dos.current_disk_without_break());
    if (path.size() >= 2 && path[1] == ':') {
        letter = char(upper(uint8_t(path[0])));
        rest = path.substr(2);
    }
    r.drive = letter - 'A';
    std::string root, start;
    const auto& drives = m_.config().drives;
    if (auto it = drives.find(letter); it != drives.end()) {
        root = it->second;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        start = current_dir(r.drive);
    } else if (letter == 'C') {
        root.assign(1, '/');
        start = current_dir(r.drive);
    } else if ((letter == 'A' || letter == 'B') && m_.config().floppies > 0) {
        r.drive_not_ready = true;
        return r;
    } else {
        r.error = doserr::kInvalidDrive;
        return r;
    }

    std::vector<std::string> parts;
    std::string part;
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    std::string here = start;
    size_t first = 0;
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
        here = root;
        first = 1;
    }
    for (size_t i = first; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        const std::string& p = parts[i];
        if (p == "." || (p.empty() && !last)) continue;
        if (p == "..") {
            here = parent_of(here, root);
            continue;
        }
        std::string wanted = dos_short_name(p);
        if (wanted.empty()) {
            r.error = last ? doserr::kFileNotFound : doserr::kPathNotFound;
            return r;
        }
        DIR* dir = opendir(here.c_str());
        if (!dir) {
            r.error = dos_error_for(errno, false);
            if (r.error == doserr::kFileNotFound) r.error = doserr::kPathNotFound;
            return r;
        }
        std::string exact, shortened;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string cp = host_name_to_cp437(name);
            std::string up;
            for (uint8_t c : cp) up += char(upper(c));
            if (up == wanted) {
                exact = name;
                break;
            }
            if (dos_short_name(cp) == wanted && (shortened.empty() || name < shortened))
                shortened = name;
        }
        closedir(dir);
        std::string found = exact.empty() ? shortened : exact;
        if (found.empty()) {
            r.error = last ? doserr::kFileNotFound : doserr::kPathNotFound;
            return r;
        }
        here = join(here, found);
        if (!last) {
            struct stat st {};
            if (stat(here.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                r.error = doserr::kPathNotFound;
                return r;
            }
        }
    }
    r.host_path = here;
    return r;
}

uint16_t DosFiles::critical_error(int drive, uint8_t error_number) {
    for (int attempt = 0; attempt < kRetryLimit; ++attempt) {
        IntCall c;
        // AH: disk error while reading, fail, retry and ignore allowed.
        c.r.ax = uint16_t(0x38 << 8 | uint8_t(drive));
        c.r.di = error_number;
        m_.vectors.raise(0x24, c);
        if (c.r.carry) return c.r.ax; // the handler unwound to the call
        switch (c.r.al()) {
        case 1:
            continue;
        case 2:
            m_.dos.terminate(0);
        default:
            return doserr::kFailOnInt24;
        }
    }
    return doserr::kFailOnInt24;
}

DosFiles::Result DosFiles::open(std::string_view path, uint8_t mode) {
    m_.dos.check_break();
    int access = mode & 7;
    if (access > 2) return {false, doserr::kInvalidAccess};
    Resolved r = resolve(path);
    if (r.drive_not_ready) return {false, critical_error(r.drive, kDriveNotReady)};
    if (r.error) return {false, r.error};
    struct stat st {};
    if (stat(r.host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return {false, doserr::kAccessDenied};
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = ::open(r.host_path.c_str(), kFlags[access] | O_CLOEXEC);
    if (fd < 0) return {false, dos_error_for(errno, true)};
    return add_handle(fd, r.drive);
}

DosFiles::Result DosFiles::add_handle(int fd, int drive) {
    uint16_t handle = kFirstHandle;
    while (handles_.count(handle)) ++handle;
    if (handle >= kHandleLimit) {
        ::close(fd);
        return {false, doserr::kTooManyFiles};
    }
    handles_[handle] = {fd, drive, m_.dos.current_psp()};
    return {true, handle};
}

DosFiles::Result DosFiles::close(uint16_t handle) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    ::close(it->second.fd);
    handles_.erase(it);
    return {true, 0};
}

DosFiles::Result DosFiles::read(uint16_t handle, uint8_t* dst, uint16_t count) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(it->second.fd, dst + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EIO) return {false, critical_error(it->second.drive, kReadFault)};
            return {false, doserr::kAccessDenied};
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return {true, uint16_t(done)};
}

DosFiles::Result DosFiles::read(uint16_t handle, FarPtr dst, uint16_t count) {
    uint32_t room = Memory::kSize - dst.linear();
    if (count > room) count = uint16_t(room);
    return read(handle, m_.mem.at(dst), count);
}

DosFiles::SeekResult DosFiles::seek(uint16_t handle, int32_t offset, uint8_t origin) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, 0, doserr::kInvalidHandle};
    if (origin > 2) return {false, 0, doserr::kInvalidFunction};
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = lseek(it->second.fd, offset, kWhence[origin]);
    if (pos < 0) return {false, 0, doserr::kInvalidFunction};
    return {true, uint32_t(pos), 0};
}

DosFiles::Result DosFiles::attributes(std::string_view path) {
    m_.dos.check_break();
    Resolved r = resolve(path);
    if (r.drive_not_ready) return {false, critical_error(r.drive, kDriveNotReady)};
    if (r.error) return {false, r.error};
    struct stat st {};
    if (stat(r.host_path.c_str(), &st) != 0) return {false, dos_error_for(errno, true)};
    return {true, uint16_t(S_ISDIR(st.st_mode) ? 0x10 : 0x20)};
}

} // namespace pc
