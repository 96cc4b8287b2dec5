#include "pc/dos_files.h"

#include "pc/dos_folder_names.h"
#include "pc/dos_names.h"
#include "pc/host_file.h"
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

namespace {

// The host folder a drive letter stands for, where its relative paths
// start, or why it has none.
struct DriveRoot {
    std::string root, start;
    uint16_t error = 0;
    bool not_ready = false;
};

// `current` is the drive's current folder on the host.
DriveRoot drive_root(const Machine& m, char letter, const std::string& current) {
    DriveRoot d;
    const auto& drives = m.config().drives;
    if (auto it = drives.find(letter); it != drives.end()) {
        d.root = it->second;
        while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
        d.start = current;
    } else if (letter == 'C') {
        d.root.assign(1, '/');
        d.start = current;
    } else if ((letter == 'A' || letter == 'B') && m.config().floppies > 0) {
        d.not_ready = true;
    } else {
        d.error = doserr::kInvalidDrive;
    }
    return d;
}

std::vector<std::string> split_components(std::string_view rest) {
    std::vector<std::string> parts(1);
    for (char c : rest) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The names of a host folder as DOS shows them, or the errno of opening it.
struct Listing {
    std::shared_ptr<const std::vector<DosName>> names;
    int error = 0;
};

Listing list_folder(const std::string& dir) {
    Listing l;
    l.names = dos_folder_names(dir, &l.error);
    return l;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// From the host folder `here` on through one name component of a DOS
// path (the last one names the file); 0 or the DOS error.
uint16_t step(std::string& here, const std::string& part, bool last, const std::string& root) {
    if (part == "." || (part.empty() && !last)) return 0;
    if (part == "..") {
        here = parent_of(here, root);
        return 0;
    }
    Listing l = list_folder(here);
    if (l.error) return l.error == ENOENT ? doserr::kPathNotFound : dos_error_for(l.error, false);
    const DosName* found = dos_find(*l.names, part);
    if (!found) return last ? doserr::kFileNotFound : doserr::kPathNotFound;
    here = join(here, found->host);
    if (!last && !is_directory(here)) return doserr::kPathNotFound;
    return 0;
}

} // namespace

DosFiles::Resolved DosFiles::resolve(std::string_view path) const {
    Resolved r;
    std::string_view rest = path;
    char letter = char('A' + m_.dos.current_disk_without_break());
    if (path.size() >= 2 && path[1] == ':') {
        letter = char(dos_upper(uint8_t(path[0])));
        rest = path.substr(2);
    }
    r.drive = letter - 'A';
    DriveRoot d = drive_root(m_, letter, current_dir(r.drive));
    r.drive_not_ready = d.not_ready;
    r.error = d.error;
    if (d.not_ready || d.error) return r;

    bool from_root = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    std::vector<std::string> parts = split_components(from_root ? rest.substr(1) : rest);
    std::string here = from_root ? d.root : d.start;
    for (size_t i = 0; i < parts.size() && !r.error; ++i)
        r.error = step(here, parts[i], i + 1 == parts.size(), d.root);
    if (!r.error) r.host_path = here;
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
    if (is_directory(r.host_path)) return {false, doserr::kAccessDenied};
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    HostFile f = open_host_file(r.host_path, kFlags[access]);
    // A FIFO, socket or device is no file of a disk: DOS would refuse it as
    // it refuses a file it may not share.
    if (f.special) return {false, doserr::kAccessDenied};
    if (f.fd < 0) return {false, dos_error_for(f.error, true)};
    return add_handle(f.fd, r.drive);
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
        ssize_t n = ::pread(it->second.fd, dst + done, count - done, off_t(it->second.pos));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EIO) return {false, critical_error(it->second.drive, kReadFault)};
            return {false, doserr::kAccessDenied};
        }
        if (n == 0) break;
        done += size_t(n);
        it->second.pos += uint64_t(n);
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
    // From the start CX:DX is a position, unsigned; from the current
    // position or the end a signed distance. The host's position is 64 bits
    // wide; what DOS hands back cannot be. Only the end needs the host:
    // handles are regular files, read and written at the pointer kept here.
    OpenFile& f = it->second;
    int64_t base = 0;
    if (origin == 1) base = int64_t(f.pos);
    if (origin == 2) {
        struct stat st {};
        if (fstat(f.fd, &st) != 0) return {false, 0, doserr::kInvalidFunction};
        base = int64_t(st.st_size);
    }
    const int64_t pos = origin == 0 ? int64_t(uint32_t(offset)) : base + offset;
    if (pos < 0) return {false, 0, doserr::kInvalidFunction};
    f.pos = uint64_t(pos);
    return {true, dos_view(f.pos), 0};
}

std::optional<HostStamp> DosFiles::stamp(uint16_t handle) const {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return std::nullopt;
    return host_stamp(it->second.fd);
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
