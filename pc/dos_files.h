#pragma once
#include "pc/far_ptr.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Machine;

// DOS file services (INT 21h 3Dh-3Fh, 42h, 43h) on the drive mapping:
// C: is the host's root, a relative path starts in the host's current
// directory, a name component finds the host entry whose name in 8.3 form
// is the same (DEMO.VSF finds demo.vsf, VERYLONG.VSF finds verylongname.vsf).
// A: is a floppy drive without a diskette, B: too on a machine with two
// floppy drives; their faults go through INT 24h. Other letters are invalid
// unless the machine's configuration mounts a host folder there.
//
// Paths are code page 437 bytes as the program holds them. Results are
// success plus a value (handle, count) or a DOS error code.
class DosFiles {
  public:
    explicit DosFiles(Machine& m);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    struct Result {
        bool ok;
        uint16_t value; // handle or byte count on success, DOS error code on failure
    };
    struct SeekResult {
        bool ok;
        uint32_t position; // on success
        uint16_t error;    // on failure
    };

    // 3Dh. Access mode in the low three bits: 0 read, 1 write, 2 both.
    Result open(std::string_view path, uint8_t mode);
    // 3Eh
    Result close(uint16_t handle);
    // 3Fh, into PC memory or into a buffer of the caller's.
    Result read(uint16_t handle, FarPtr dst, uint16_t count);
    Result read(uint16_t handle, uint8_t* dst, uint16_t count);
    // 42h. Origin 0 start, 1 current position, 2 end.
    SeekResult seek(uint16_t handle, int32_t offset, uint8_t origin);
    // 4300h: the file's attributes; error 2 or 3 when it is not there.
    Result attributes(std::string_view path);
    bool exists(std::string_view path) { return attributes(path).ok; }
    // What DOS does when a program ends: its files are closed.
    void close_all();

    // Where a DOS path lands on the host, or the DOS error code. Drive
    // faults are not raised here.
    struct Resolved {
        std::string host_path;
        uint16_t error = 0;
        int drive = 2; // 0 = A:
        bool drive_not_ready = false;
    };
    Resolved resolve(std::string_view path) const;

  private:
    Machine& m_;
    struct OpenFile {
        int fd;
        int drive;
    };
    std::map<uint16_t, OpenFile> handles_;
    std::string host_cwd_;
    uint16_t critical_error(int drive, uint8_t error_number);
};

// The 8.3 form of one name, brought into shape the way the programs do it
// with their paths: upper case, blanks and control bytes dropped, the name
// cut to 8 and the extension to 3 characters, a second dot dropped.
std::string dos_short_name(std::string_view name);

} // namespace pc
