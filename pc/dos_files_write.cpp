/*
 * Makes files and writes to open handles for a DOS program. Creating turns the typed path into a
 * host target, opens it emptied and registers the descriptor as a new handle; writing looks that
 * handle up again and moves its stored position on. Both run the break check first, and both pass
 * devices on to separate routines before any file is touched.
 */
#include "pc/dos_files.h"

#include "pc/dos.h"
#include "pc/dos_dirs.h"
#include "pc/dos_names.h"
#include "pc/host_file.h"
#include "pc/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

DosFiles::Result DosFiles::create(std::string_view path) {
    m_.dos.check_break();
    Resolved target = resolve(path);
    if (target.drive_not_ready) return {false, critical_error(target.drive, kDriveNotReady)};
    if (target.error == 0 && target.device != DosDevice::None) return open_device(target);
    auto [folder, name] = dos_split_folder(path);
    std::string wanted = dos_short_name(name);
    if (wanted.empty() || wanted.find_first_of("*?") != std::string::npos)
        return {false, doserr::kPathNotFound};
    if (target.error != 0) {
        // Only kFileNotFound goes on to creation; access denied is reported as it is, and every
        // other failure becomes path not found.
        if (target.error != doserr::kFileNotFound)
            return {false,
                    target.error == doserr::kAccessDenied ? target.error : doserr::kPathNotFound};
        target = resolve(folder);
        if (target.drive_not_ready) return {false, critical_error(target.drive, kDriveNotReady)};
        if (target.error) return {false, doserr::kPathNotFound};
        // DOS writes new names in upper case.
        target.relative += (target.relative.empty() ? "" : "/") + wanted;
    }
    // Checked before the open, which would otherwise empty an existing file and then have no
    // handle to give.
    if (handles_.size() >= kHandleLimit - kFirstHandle) return {false, doserr::kTooManyFiles};
    HostFile f = open_host_file([&](int flags) { return open_resolved(target, flags, 0666); },
                                O_RDWR | O_CREAT | O_TRUNC);
    if (f.special) return {false, doserr::kAccessDenied};
    if (f.fd < 0) return {false, f.error == ENOENT ? doserr::kPathNotFound : doserr::kAccessDenied};
    return add_handle(f.fd, target.drive);
}

DosFiles::Result DosFiles::write(uint16_t handle, const uint8_t* src, uint16_t count) {
    m_.dos.check_break();
    auto it = handles_.find(handle);
    if (it == handles_.end()) return {false, doserr::kInvalidHandle};
    if (it->second.device != DosDevice::None) return write_device(it->second, src, count);
    size_t done = 0;
    // pwrite may take fewer bytes than asked, so the loop goes on from the position just advanced;
    // bytes stored before a failure stay counted in `pos`.
    while (done < count) {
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
