#pragma once
#include "tools/vsf/pc_screen.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vsf {

// Appends the records that take the film's screen from `before` to `after`:
// for each run of changed cells a text record forward and one backward that
// puts back what was there, then the cursor's place and shape the same way.
// Played forward they give `after`, played backward from `after` they give
// `before` again. `ways` keeps only the records of one direction.
//
// A run covers changed cells in screen order, rows following each other,
// and takes in up to kRunGap unchanged cells between two changes, which
// costs less than a record of its own. In a run's text the attribute escape
// switches colours, the repeat escape writes four or more equal cells and
// the characters 01h and 02h (the escapes' own bytes); a run longer than a
// record holds goes on in the next record.
enum class Ways { Both, Forward, Backward };
void append_changes(std::vector<uint8_t>& film, const PcScreen& before, const PcScreen& after,
                    Ways ways = Ways::Both);
constexpr int kRunGap = 6;

// Appends the plain delays (played both ways) that wait `units` x 64 ms,
// more than one where a record's 16 bits do not hold them.
void append_delay(std::vector<uint8_t>& film, uint64_t units);

// Appends one record: its length word, the payload, the length again.
void append_record(std::vector<uint8_t>& film, const std::vector<uint8_t>& payload);

// Writes all of `bytes` to `fd`; 0, or the errno of the write that failed
// (ENOSPC for one that wrote nothing).
int write_fully(int fd, std::span<const uint8_t> bytes);

// A film file written as it is made, for a recording that may be cut off
// at any moment: each write() hands whole records to the system at once
// (no buffer in the process to be lost with it), and what has been written
// is forced to the disk at least every kSyncUs, so that a power cut loses
// less than a second. What a kill leaves is a sound film, or one whose
// last record is cut off (vsf repair).
class FilmStream {
  public:
    static constexpr uint64_t kSyncUs = 250000;

    FilmStream() = default;
    FilmStream(const FilmStream&) = delete;
    FilmStream& operator=(const FilmStream&) = delete;
    ~FilmStream();

    // False (and errno) when the file cannot be made.
    bool open(const std::string& path);
    // Writes `records` at `now_us` (any clock that does not go back).
    void write(std::span<const uint8_t> records, uint64_t now_us);
    // Forces what was written to the disk once kSyncUs have passed since
    // the last time.
    void sync_due(uint64_t now_us);
    // Forces the rest to the disk and closes; false (and errno) when any
    // write failed.
    bool close();
    uint64_t bytes() const { return bytes_; }

  private:
    int fd_ = -1;
    int error_ = 0; // the first write's errno that failed
    uint64_t bytes_ = 0;
    uint64_t synced_us_ = 0;
    bool unsynced_ = false;
};

} // namespace vsf
