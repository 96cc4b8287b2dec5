/*
 * Makes and fills files for DosFiles. create() picks the host path, refuses what is no regular
 * file and enters the opened descriptor in the handle table; write() then puts bytes at the file
 * pointer that read() and seek() share.
 */
#include "pc/dos_files.h"

#include "pc/dos_dirs.h"
#include "pc/dos_names.h"
#include "pc/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

DosFiles::Result DosFiles::create(std::string_view path) {
    m_.dos.check_break();
    auto [folder, name] = dos_split_folder(path);
    std::string wanted = dos_short_name(name);
    if (wanted.empty() || wanted.find_first_of("*?") != std::string::npos)
        return {false, doserr::kPathNotFound};
    std::string host_path;
    // The path is tried as it stands first, so an existing file keeps its host name, whatever its
    // length or case. Only when that fails is a new name made in the folder.
    Resolved existing = resolve(path);
    if (existing.drive_not_ready) return {false, critical_error(existing.drive, kDriveNotReady)};
    if (existing.error == 0) {
        host_path = existing.host_path;
    } else {
        Resolved dir = resolve(folder);
        if (dir.drive_not_ready) return {false, critical_error(dir.drive, kDriveNotReady)};
        if (dir.error) return {false, doserr::kPathNotFound};
        // DOS writes new names in upper case.
        host_path = dir.host_path + (dir.host_path.back() == '/' ? "" : "/") + wanted;
    }
    struct stat st {};
    if (stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return {false, doserr::kAccessDenied};
    // Must come before the open, which cuts the file to nothing: a full handle table leaves the
    // old contents in place.
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return {false, errno == ENOENT ? doserr::kPathNotFound : doserr::kAccessDenied};
    return add_handle(fd, existing.drive);
}

DosFiles::Result DosFiles::write(uint16_t handle, const uint8_t* src, uint16_t count) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    size_t done = 0;
    while (done < count) {
        // Each piece moves the pointer on, so the next continues behind it; an interrupted call is
        // repeated at the same place.
        ssize_t n = ::pwrite(it->second.fd, src + done, count - done, off_t(it->second.pos));
        if (n < 0) {
            if (errno == EINTR) continue;
            return {false, doserr::kAccessDenied};
        }
        done += size_t(n);
        it->second.pos += uint64_t(n);
    }
    return {true, uint16_t(done)};
}

} // namespace pc
