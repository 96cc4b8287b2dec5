/*
 * Maps DOS paths and file handles onto host files and devices. resolve walks a path one component
 * at a time from the drive's root or current folder, and open and attributes then open the result
 * beneath that root. An open file is an entry in handles_ with its descriptor, the PSP of its
 * opener and a file pointer kept here, not on the host. Devices share that table with descriptor
 * -1, and read and seek branch off for them. Drive and read faults go through INT 24h, whose
 * handler decides how the call goes on.
 */
#include "pc/dos_files.h"

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_folder_names.h"
#include "pc/dos_names.h"
#include "pc/host_file.h"
#include "pc/host_root.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vectors.h"
#include "pc/video.h"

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
constexpr uint8_t kWriting = 0x01, kCharDevice = 0x80;
constexpr int kRetryLimit = 3;

// A missing last component is error 2, a missing folder before it error 3. Host errors without a
// case of their own count as access denied.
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

std::string host_current_directory() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return std::string(1, '/');
    return std::string(buf.data());
}

} // namespace

// The host folder is noted once, so a later change of the process's directory does not move drive
// C:.
DosFiles::DosFiles(Machine& m) : m_(m), host_cwd_(host_current_directory()) {}

DosFiles::~DosFiles() {
    close_all();
}

void DosFiles::close_owned_by(uint16_t psp) {
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (it->second.owner == psp) {
            if (it->second.fd >= 0) ::close(it->second.fd);
            // erase returns the next entry; the erased iterator must not be advanced, hence the
            // increment only in the other branch.
            it = handles_.erase(it);
        } else {
            ++it;
        }
    }
}

void DosFiles::close_all() {
    for (auto& [handle, file] : handles_)
        if (file.fd >= 0) ::close(file.fd);
    handles_.clear();
}

std::string DosFiles::root_dir(int drive) const {
    const auto& drives = m_.config().drives;
    if (auto it = drives.find(char('A' + drive)); it != drives.end()) {
        // Trailing slashes go, so that "/srv/pc/" becomes "/srv/pc" and relative_to finds the
        // separator right behind the root. A lone "/" stays.
        std::string root = it->second;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }
    // Only C: has a folder without being configured; an empty string means the drive has none.
    return drive == 2 ? host_cwd_ : std::string();
}

std::string DosFiles::current_dir(int drive) const {
    if (auto it = cwd_.find(drive); it != cwd_.end()) return it->second;
    return root_dir(drive);
}

// Stores the path unchecked. dos_change_dir resolves and opens the folder before it calls this.
void DosFiles::set_current_dir(int drive, std::string host_path) {
    cwd_[drive] = std::move(host_path);
}

int DosFiles::open_resolved(const Resolved& r, int flags, mode_t mode) {
    return HostRoot(r.root).open(r.relative, flags, mode);
}

namespace {

std::vector<std::string> split_components(std::string_view rest) {
    // Starting with one empty part keeps back() valid and the result never empty. "A\B\" gives
    // "A", "B" and "".
    std::vector<std::string> parts(1);
    for (char c : rest) {
        if (c == '\\' || c == '/')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
}

// Where a host path lies below `root`, or "" (the root) when it lies
// elsewhere.
std::string relative_to(const std::string& path, const std::string& root) {
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return {};
    if (root == "/") return path.substr(1);
    // With the root "/pc", "/pc/games" gives "games", while "/pcx" shares only the letters and
    // counts as outside.
    return path[root.size()] == '/' ? path.substr(root.size() + 1) : std::string();
}

// From the folder `here` (below the root) on through one name component of
// a DOS path (the last one names the file); 0 or the DOS error.
uint16_t step(const HostRoot& root, std::string& here, const std::string& part, bool last) {
    // Doubled separators and "." stay in the same folder. An empty last part goes on to the
    // lookup.
    if (part == "." || (part.empty() && !last)) return 0;
    if (part == "..") {
        size_t slash = here.find_last_of('/');
        // Works on the text alone: "a/b" becomes "a", "a" becomes the root, and at the root
        // nothing is left to erase.
        here.erase(slash == std::string::npos ? 0 : slash);
        return 0;
    }
    int fd = root.open(here, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fd == -ENOENT ? doserr::kPathNotFound : dos_error_for(-fd, false);
    int error = 0;
    auto names = dos_folder_names(fd, &error);
    ::close(fd);
    if (error) return dos_error_for(error, false);
    const DosName* found = dos_entry_for(*names, part);
    if (!found) return last ? doserr::kFileNotFound : doserr::kPathNotFound;
    // The host's spelling is appended, not the DOS one, so the path can be opened as it stands.
    here = join(here, found->host);
    return 0;
}

} // namespace

// Changes nothing in the object and raises neither a break nor INT 24h; the faults are left in the
// result for the caller. On an error, relative and host_path stay empty.
DosFiles::Resolved DosFiles::resolve(std::string_view path) const {
    Resolved r;
    std::string_view rest = path;
    char letter = char('A' + m_.dos.current_disk_without_break());
    if (path.size() >= 2 && path[1] == ':') {
        // The letter is folded to upper case, so "c:" gives 'C' and drive 2.
        letter = char(cp437_upper_dos(uint8_t(path[0])));
        rest = path.substr(2);
    }
    r.drive = letter - 'A';
    r.root = letter >= 'A' && letter <= 'Z' ? root_dir(r.drive) : std::string();
    if (r.root.empty()) {
        if ((letter == 'A' || letter == 'B') && m_.config().floppies > 0)
            r.drive_not_ready = true;
        else
            r.error = doserr::kInvalidDrive;
        return r;
    }
    HostRoot root(r.root);
    if (root.error()) {
        r.error = doserr::kInvalidDrive;
        return r;
    }
    bool from_root = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    std::vector<std::string> parts = split_components(from_root ? rest.substr(1) : rest);
    // "C:X" starts in the drive's current folder, "C:\X" at its root.
    std::string here = from_root ? std::string() : relative_to(current_dir(r.drive), r.root);
    // Only the last component can name a device. For a plain "NUL" no parts are left and the loop
    // below does not run.
    r.device = dos_device_named(parts.back());
    // A device is in every folder that is there.
    if (r.device != DosDevice::None) parts.pop_back();
    for (size_t i = 0; i < parts.size() && !r.error; ++i)
        r.error = step(root, here, parts[i], i + 1 == parts.size());
    // With the device name taken off, step treats the final folder as the last component and
    // reports error 2 for it; in a device path that is a missing folder, error 3.
    if (r.device != DosDevice::None && r.error == doserr::kFileNotFound)
        r.error = doserr::kPathNotFound;
    if (!r.error && r.device != DosDevice::None) {
        // step only found a name, which may be a file's: "A.TXT\NUL" fails here, because A.TXT is
        // no folder.
        int fd = root.open(here, O_PATH | O_DIRECTORY);
        if (fd >= 0)
            ::close(fd);
        else
            r.error =
                fd == -ENOTDIR || fd == -ENOENT ? doserr::kPathNotFound : doserr::kAccessDenied;
    }
    if (r.error) return r;
    r.relative = here;
    // The root "/" already ends in a slash; taking it as empty gives "/etc" and not "//etc".
    r.host_path = here.empty() ? r.root : (r.root == "/" ? "" : r.root) + "/" + here;
    return r;
}

// Returns the DOS error the failed call should report. Answer 1 raises the interrupt again, three
// times at most in all, and then the call fails; answer 2 leaves by the exception terminate
// throws; other answers fail at once with 83.
uint16_t DosFiles::critical_error(int drive, uint8_t error_number, uint8_t kind) {
    for (int attempt = 0; attempt < kRetryLimit; ++attempt) {
        IntCall c;
        // A write to a device that is not ready on drive C: gives AH = 38h | 81h = B9h and AL = 2.
        c.r.ax = uint16_t((0x38 | kind) << 8 | uint8_t(drive));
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
    // The higher bits of the mode are ignored: 42h asks for access 2, reading and writing.
    int access = mode & 7;
    if (access > 2) return {false, doserr::kInvalidAccess};
    Resolved r = resolve(path);
    if (r.drive_not_ready) return {false, critical_error(r.drive, kDriveNotReady)};
    if (r.error) return {false, r.error};
    if (r.device != DosDevice::None) return open_device(r);
    // Handles 5 to 19 leave room for 15 open files and devices. The check comes before the host
    // open, so a full table touches no file.
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    // Indexed by the access mode, which the check above keeps within 0 to 2.
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    HostFile f = open_host_file([&](int flags) { return open_resolved(r, flags); }, kFlags[access]);
    // A FIFO, socket or device is no file of a disk: DOS would refuse it as
    // it refuses a file it may not share.
    if (f.special) return {false, doserr::kAccessDenied};
    if (f.fd < 0) return {false, dos_error_for(f.error, true)};
    struct stat st {};
    // The host opens a folder for reading without complaint, so it has to be refused here.
    if (fstat(f.fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(f.fd);
        return {false, doserr::kAccessDenied};
    }
    return add_handle(f.fd, r.drive);
}

DosFiles::Result DosFiles::open_device(const Resolved& r) {
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    return add_handle(-1, r.drive, r.device);
}

// Takes over the descriptor and closes it when no handle is free. The lowest free number is given
// out, with the file pointer at 0 and the running program as owner.
DosFiles::Result DosFiles::add_handle(int fd, int drive, DosDevice device) {
    uint16_t handle = kFirstHandle;
    while (handles_.count(handle)) ++handle;
    if (handle >= kHandleLimit) {
        if (fd >= 0) ::close(fd);
        return {false, doserr::kTooManyFiles};
    }
    handles_[handle] = {fd, drive, m_.dos.current_psp(), 0, device};
    return {true, handle};
}

DosFiles::Result DosFiles::read_device(OpenFile& f, uint8_t* dst, uint16_t count) {
    switch (f.device) {
    case DosDevice::Con:
        // A line from the keyboard, echoed and ended by Enter, as DOS reads
        // its console; what does not fit waits for the next read.
        if (con_line_.empty()) {
            for (;;) {
                // Only the low byte, the character, is kept; a key that delivers 0 there is
                // skipped below.
                uint8_t ch = uint8_t(m_.keyboard.read());
                if (ch == '\r') break;
                if (ch == '\b') {
                    // At the start of the line there is nothing to take back, and pop_back needs a
                    // string that is not empty.
                    if (con_line_.empty()) continue;
                    con_line_.pop_back();
                    // Steps back, overwrites the character with a blank and steps back again.
                    for (uint8_t out : {uint8_t('\b'), uint8_t(' '), uint8_t('\b')})
                        m_.video.teletype(out);
                    continue;
                }
                if (ch == 0) continue;
                con_line_ += char(ch);
                m_.video.teletype(ch);
            }
            con_line_ += "\r\n";
            m_.video.teletype('\r');
            m_.video.teletype('\n');
        }
        {
            uint16_t n = uint16_t(std::min<size_t>(count, con_line_.size()));
            std::copy_n(con_line_.begin(), n, dst);
            con_line_.erase(0, n);
            return {true, n};
        }
    case DosDevice::NotReady:
        return {false, critical_error(f.drive, kDriveNotReady, kCharDevice)};
    default:
        // Other devices read as at the end of a file: success with no bytes.
        return {true, 0};
    }
}

DosFiles::Result DosFiles::write_device(OpenFile& f, const uint8_t* src, uint16_t count) {
    switch (f.device) {
    case DosDevice::Con:
        for (uint16_t i = 0; i < count; ++i) m_.video.teletype(src[i]);
        return {true, count};
    case DosDevice::NotReady:
        return {false, critical_error(f.drive, kDriveNotReady, kCharDevice | kWriting)};
    default:
        // Other devices swallow the data and report all of it as written.
        return {true, count};
    }
}

DosFiles::Result DosFiles::close(uint16_t handle) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    // A device entry holds -1 and has no descriptor to close.
    if (it->second.fd >= 0) ::close(it->second.fd);
    handles_.erase(it);
    return {true, 0};
}

DosFiles::Result DosFiles::read(uint16_t handle, uint8_t* dst, uint16_t count) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    if (it->second.device != DosDevice::None) return read_device(it->second, dst, count);
    size_t done = 0;
    while (done < count) {
        // Reads at the pointer kept in the entry, so the descriptor's own position does not
        // matter. The loop goes on after a short read until count is reached or the file ends.
        ssize_t n = ::pread(it->second.fd, dst + done, count - done, off_t(it->second.pos));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EIO) return {false, critical_error(it->second.drive, kReadFault)};
            return {false, doserr::kAccessDenied};
        }
        // The end of the file is no error: 20 bytes asked for at position 90 of a 100-byte file
        // return 10.
        if (n == 0) break;
        done += size_t(n);
        it->second.pos += uint64_t(n);
    }
    return {true, uint16_t(done)};
}

DosFiles::Result DosFiles::read(uint16_t handle, FarPtr dst, uint16_t count) {
    uint32_t room = Memory::kSize - dst.linear();
    // Cuts the count at the end of PC memory: 16 bytes before it, a request for 100 reads 16. The
    // cast loses nothing, since room is below a 16-bit count here.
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
    // A device has no position: DOS leaves it at 0.
    if (f.device != DosDevice::None) return {true, 0, 0};
    int64_t base = 0;
    if (origin == 1) base = int64_t(f.pos);
    if (origin == 2) {
        struct stat st {};
        if (fstat(f.fd, &st) != 0) return {false, 0, doserr::kInvalidFunction};
        base = int64_t(st.st_size);
    }
    // From the start, -1 means 4294967295; from the current position 10, -4 leads to 6.
    const int64_t pos = origin == 0 ? int64_t(uint32_t(offset)) : base + offset;
    // Refused before the pointer is stored, so a failed seek leaves it where it was. A position
    // past the end is accepted, and a read there returns 0 bytes.
    if (pos < 0) return {false, 0, doserr::kInvalidFunction};
    f.pos = uint64_t(pos);
    // The entry keeps the full 64-bit position; only the value handed back is capped.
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
    if (r.device != DosDevice::None) return {true, 0};
    // O_PATH needs no read permission on the file and does not block on a FIFO.
    int fd = open_resolved(r, O_PATH);
    if (fd < 0) return {false, dos_error_for(-fd, true)};
    struct stat st {};
    int got = fstat(fd, &st);
    ::close(fd);
    if (got != 0) return {false, doserr::kAccessDenied};
    // The answer is only ever directory (10h) or archive (20h); host permissions are not turned
    // into the read-only bit.
    return {true, uint16_t(S_ISDIR(st.st_mode) ? 0x10 : 0x20)};
}

} // namespace pc
