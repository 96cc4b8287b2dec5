#pragma once
#include "pc/dos_names.h"
#include "pc/dos_result.h"
#include "pc/far_ptr.h"
#include "pc/host_stamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pc {

class Machine;

// The attribute bits of 4300h and the directory search, the access modes
// of 3Dh and the origins of 42h.
namespace dos_attr {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;
}
namespace dos_open {
constexpr uint8_t kRead = 0, kWrite = 1, kReadWrite = 2;
}
namespace dos_seek {
constexpr uint8_t kStart = 0, kCurrent = 1, kEnd = 2;
}

// DOS file services (INT 21h 3Dh-3Fh, 42h, 43h) on the drive mapping. A
// drive is a host folder, and nothing above its root is reachable: C: is
// the folder the PC was started in unless the configuration mounts another
// there, ".." at a root stays at the root, a symbolic link whose target
// leaves the drive's folder is refused (access denied), and a host path is
// no DOS name ("C:/etc" is the folder ETC of drive C:). A name component
// finds its host entry the way a long-name file system shows it (see
// dos_names.h: DEMO.VSF finds demo.vsf, VERYLO~1.VSF and verylongname.vsf
// find verylongname.vsf). NUL, CON, PRN, AUX, COMn and LPTn are devices in
// every folder (see DosDevice).
// A: is a floppy drive without a diskette, B: too on a machine with two
// floppy drives; their faults go through INT 24h, and so does the use of a
// device that is not ready. Other letters are invalid unless the
// machine's configuration mounts a host folder there. FIFOs, sockets and
// host devices are refused (access denied) before anything could block on
// them.
//
// Paths are code page 437 bytes as the program holds them. Results are
// success plus a value (handle, count) or a DOS error code.
class DosFiles {
  public:
    explicit DosFiles(Machine& m);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    using Result = DosResult; // value: handle or byte count
    struct SeekResult {
        bool ok;
        uint32_t position; // on success, as DOS sees it (see dos_view)
        uint16_t error;    // on failure
    };

    // 3Dh. Access mode in the low three bits: 0 read, 1 write, 2 both.
    Result open(std::string_view path, uint8_t mode);
    // 3Eh
    Result close(uint16_t handle);
    // 3Fh, into PC memory or into a buffer of the caller's.
    Result read(uint16_t handle, FarPtr dst, uint16_t count);
    Result read(uint16_t handle, uint8_t* dst, uint16_t count);
    // 42h. Origin 0 start (the offset read as unsigned), 1 current
    // position, 2 end. Positions on the host are 64 bits wide.
    SeekResult seek(uint16_t handle, int32_t offset, uint8_t origin);
    // Whether the open file changed since it was last read, as the host
    // can tell it (see host_stamp.h); null for a handle that is not open.
    std::optional<HostStamp> stamp(uint16_t handle) const;
    // 4300h: the file's attributes; error 2 or 3 when it is not there.
    Result attributes(std::string_view path);
    bool exists(std::string_view path) { return attributes(path).ok; }
    // 3Ch: a new empty file, or an existing one cut to nothing, open for
    // both reading and writing.
    Result create(std::string_view path);
    // 40h, from a buffer of the caller's.
    Result write(uint16_t handle, const uint8_t* src, uint16_t count);
    // What DOS does when a program ends: the files it opened are closed,
    // those of the program that started it stay open.
    void close_owned_by(uint16_t psp);
    void close_all();

    // The host folder a drive stands for ("" for a letter without one),
    // its current folder as a host path (at first its root), and its
    // change (3Bh checks the path first; a folder outside the root counts
    // as the root).
    std::string root_dir(int drive) const;
    std::string current_dir(int drive) const;
    void set_current_dir(int drive, std::string host_path);

    // Where a DOS path lands on the host, or the DOS error code. Drive
    // faults are not raised here. A device's folder must be there.
    struct Resolved {
        std::string host_path; // root, then relative
        std::string root;      // the drive's host folder
        std::string relative;  // below it, host names joined by '/'; "" for the root
        uint16_t error = 0;
        int drive = 2; // 0 = A:
        bool drive_not_ready = false;
        DosDevice device = DosDevice::None;
    };
    Resolved resolve(std::string_view path) const;
    // Opens what a resolution named, beneath its drive's folder (see
    // HostRoot): a descriptor or -errno.
    static int open_resolved(const Resolved& r, int flags, mode_t mode = 0);

  private:
    static constexpr uint16_t kFirstHandle = 5, kHandleLimit = 20;
    static constexpr uint8_t kDriveNotReady = 2; // critical error number
    Machine& m_;
    struct OpenFile {
        int fd; // -1 for a device
        int drive;
        uint16_t owner;   // PSP of the program that opened it
        uint64_t pos = 0; // the file pointer; reads and writes go there
        DosDevice device = DosDevice::None;
    };
    std::map<uint16_t, OpenFile> handles_;
    std::string host_cwd_;
    std::map<int, std::string> cwd_; // drives whose folder was changed
    std::string con_line_;           // what CON read from the keyboard and has not handed out
    Result add_handle(int fd, int drive, DosDevice device = DosDevice::None);
    Result open_device(const Resolved& r);
    Result read_device(OpenFile& f, uint8_t* dst, uint16_t count);
    Result write_device(OpenFile& f, const uint8_t* src, uint16_t count);
    // INT 24h: 0x38 in AH allows fail, retry and ignore; bit 0 says a write,
    // bit 7 a character device.
    uint16_t critical_error(int drive, uint8_t error_number, uint8_t kind = 0);
};

// DOS holds sizes and positions in 32 bits: a file of 4 GiB or more shows
// the largest size DOS can tell, so that a program that checks sizes
// refuses it rather than taking the size modulo 4 GiB.
constexpr uint32_t dos_view(uint64_t host_position) {
    return host_position > UINT32_MAX ? UINT32_MAX : uint32_t(host_position);
}

} // namespace pc
