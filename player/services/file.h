#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"

#include <cstdint>

namespace player {

// The player's DOS files. Every operation is one DOS call; a failure records
// the DOS error code and an info string naming the drive and file ("C:/DEMO.VSF")
// and returns -1. Two kinds of path fail before DOS sees them: 64 characters
// or more (123), and drive B: on a machine with fewer than two floppy drives
// (15), so that DOS never asks for a diskette swap.

constexpr uint16_t FILE_ERR_INVALID_DRIVE = 15;
constexpr uint16_t FILE_ERR_BAD_NAME = 123;
constexpr size_t FILE_PATH_MAX = 64;
constexpr size_t FILE_INFO_MAX = 31;

// The file layer's state in one run; the floppy drives are counted in the
// BIOS equipment word at start.
struct FileState {
    explicit FileState(pc::Machine& m);
    uint16_t last_error = 0;
    CountedString info{FILE_INFO_MAX};
    CountedString path{FILE_PATH_MAX};
    int floppies = 1;
};

int file_floppies(pc::Machine& m);

// Access mode 0 read, 1 write, 2 both (low three bits). The handle, or -1.
int16_t file_open(pc::Machine& m, const CountedString& path, uint8_t mode);
int16_t file_close(pc::Machine& m, int16_t handle);
// From the start of the file.
int16_t file_seek(pc::Machine& m, int16_t handle, uint32_t offset);
// The byte count (0 at the end of the file), or -1. Wider than the other
// results: a count of 32 KB or more is no failure.
int32_t file_read(pc::Machine& m, int16_t handle, pc::FarPtr buffer, uint16_t count);

// Kept until the next failure.
uint16_t file_last_error(pc::Machine& m);
const CountedString& file_info(pc::Machine& m);

// The last error code for a result other than 0, else 0.
uint16_t file_result_code(pc::Machine& m, int32_t result);
// For a negative result the error window for the last error (see
// err_win_show), else 0 and nothing shown.
uint16_t file_report(pc::Machine& m, int32_t result, uint16_t offered);

} // namespace player
