/*
 * Wraps the DOS file calls so that each failure leaves an error code and an info string in
 * FileState, from which file_report later fills an error window. A failed open names the drive and
 * file; a failed close, seek or read has only a handle and leaves the info string empty. The
 * record is not cleared on success, so it means something only right after a failure.
 */
#include "player/services/file.h"

#include "pc/dos.h"
#include "pc/dos_files.h"
#include "player/core/player_state.h"

#include "player/services/err_win.h"
#include "player/services/path.h"

namespace player {

namespace {

FileState& state(pc::Machine& m) {
    return player_state(m).file;
}

int16_t fail(pc::Machine& m, uint16_t code) {
    state(m).last_error = code;
    // Otherwise the name from an earlier failure would appear beside the new code.
    state(m).info.clear();
    return -1;
}

// Drive, "/", name, ".", extension; the current drive when the path names
// none, and the dot even without an extension.
void build_info(pc::Machine& m, const CountedString& path) {
    CountedString drive(2), dir(63), name(8), ext(3);
    path_split(path, drive, dir, name, ext);
    if (drive.empty()) drive.push_back(uint8_t('A' + m.dos.current_disk())).push_back(':');
    CountedString& info = state(m).info;
    // The slash separates the fields that %1 and %2 pick up in an error message. The directory is
    // left out: C:\FILMS\DEMO.VSF gives C:/DEMO.VSF.
    info.assign(drive).push_back('/').append(name).push_back('.').append(ext);
}

int16_t fail_on(pc::Machine& m, uint16_t code, const CountedString& path) {
    fail(m, code);
    build_info(m, path);
    return -1;
}

} // namespace

FileState::FileState(pc::Machine& m) {
    uint16_t equipment = m.equipment();
    // Bit 0 says whether there are floppy drives, bits 6 and 7 hold their number less one: 41h
    // means 2 drives.
    floppies = (equipment & 0x01) ? ((equipment >> 6) & 0x03) + 1 : 0;
}

int file_floppies(pc::Machine& m) {
    return state(m).floppies;
}

int16_t file_open(pc::Machine& m, const CountedString& path, uint8_t mode) {
    FileState& s = state(m);
    s.path.assign(path);
    // Tests the path as given, since the copy in s.path is already cut to 64 characters.
    if (path.size() >= FILE_PATH_MAX) return fail_on(m, FILE_ERR_BAD_NAME, path);
    // Must come before the drive test, which looks for a capital B only.
    path_normalise(s.path);
    if (s.path.size() >= 2 && s.path[1] == ':' && s.path[0] == 'B' && s.floppies < 2) {
        fail(m, FILE_ERR_INVALID_DRIVE);
        s.info.assign("B:");
        return -1;
    }
    pc::DosFiles::Result r = m.files.open(s.path.view(), uint8_t(mode & 0x07));
    if (!r.ok) return fail_on(m, r.value, path);
    return int16_t(r.value);
}

int16_t file_close(pc::Machine& m, int16_t handle) {
    pc::DosFiles::Result r = m.files.close(uint16_t(handle));
    return r.ok ? 0 : fail(m, r.value);
}

int16_t file_seek(pc::Machine& m, int16_t handle, uint32_t offset) {
    pc::DosFiles::SeekResult r = m.files.seek(uint16_t(handle), int32_t(offset), 0);
    return r.ok ? 0 : fail(m, r.error);
}

int32_t file_read(pc::Machine& m, int16_t handle, pc::FarPtr buffer, uint16_t count) {
    pc::DosFiles::Result r = m.files.read(uint16_t(handle), buffer, count);
    return r.ok ? int32_t(r.value) : fail(m, r.value);
}

uint16_t file_last_error(pc::Machine& m) {
    return state(m).last_error;
}

const CountedString& file_info(pc::Machine& m) {
    return state(m).info;
}

// For results where 0 is the success, as from file_close and file_seek. A handle or byte count
// above 0 would bring up the code of an old failure.
uint16_t file_result_code(pc::Machine& m, int32_t result) {
    return result != 0 ? state(m).last_error : 0;
}

uint16_t file_report(pc::Machine& m, int32_t result, uint16_t offered) {
    if (result >= 0) return 0;
    return err_win_show(m, state(m).last_error, state(m).info, offered);
}

} // namespace player
