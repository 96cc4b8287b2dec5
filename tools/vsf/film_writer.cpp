/*
 * Turns the difference between two screens into film records and brings records to a file.
 * append_changes groups the changed cells into runs, makes text records of them and adds cursor
 * records; append_record frames each one. FilmStream writes the bytes, keeps its first write error
 * and syncs at intervals, so the result of close() tells whether writing failed.
 */
#include "tools/vsf/film_writer.h"

#include "player/core/film_format.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vsf {

namespace {

constexpr size_t kTextMax = FILM_LENGTH_MAX - 4;

struct Run {
    int first, end; // cell indices, end exclusive
};

// Joins changes with at most kRunGap equal cells between them: a run ending at 13 and a change at
// 15 are 2 apart. The equal cells written along are the same on both screens, so they change
// nothing.
std::vector<Run> changed_runs(const PcScreen& a, const PcScreen& b) {
    std::vector<Run> runs;
    for (int i = 0; i < PcScreen::kCells; ++i) {
        if (a.cells[size_t(i)] == b.cells[size_t(i)]) continue;
        if (!runs.empty() && i - runs.back().end <= kRunGap)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1});
    }
    return runs;
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

std::vector<uint8_t> text_head(uint8_t type, int at, uint8_t attr) {
    return {type, uint8_t(at % PcScreen::kCols), uint8_t(at / PcScreen::kCols), attr};
}

// The text records that write cells [first, end) of `s`.
void append_text(std::vector<uint8_t>& film, uint8_t type, const PcScreen& s, Run run) {
    int i = run.first;
    while (i < run.end) {
        // The record's head carries its first cell's attribute, so that cell needs no attribute
        // escape.
        uint8_t attr = s.cells[size_t(i)].attr;
        std::vector<uint8_t> rec = text_head(type, i, attr);
        while (i < run.end) {
            const PcCell c = s.cells[size_t(i)];
            int same = 1;
            while (i + same < run.end && same < 255 && s.cells[size_t(i + same)] == c) ++same;
            // A repeat takes 3 bytes, so it pays from 4 equal cells. A character that is an escape
            // byte needs one even when it stands alone, or it would be read as an escape.
            const bool repeat = same >= 4 || c.ch == TEXT_ESC_REPEAT || c.ch == TEXT_ESC_ATTR;
            const size_t need = (c.attr != attr ? 2 : 0) + (repeat ? 3 : 1);
            // Nothing of this cell has been added yet, so it opens the next record.
            if (rec.size() - 4 + need > kTextMax) break;
            if (c.attr != attr) {
                rec.push_back(TEXT_ESC_ATTR);
                rec.push_back(c.attr);
                attr = c.attr;
            }
            if (repeat) {
                rec.push_back(TEXT_ESC_REPEAT);
                rec.push_back(uint8_t(same));
                rec.push_back(c.ch);
                i += same;
            } else {
                rec.push_back(c.ch);
                ++i;
            }
        }
        append_record(film, rec);
    }
}

} // namespace

void append_record(std::vector<uint8_t>& film, const std::vector<uint8_t>& payload) {
    put16(film, uint16_t(payload.size()));
    film.insert(film.end(), payload.begin(), payload.end());
    put16(film, uint16_t(payload.size()));
}

void append_changes(std::vector<uint8_t>& film, const PcScreen& before, const PcScreen& after,
                    Ways ways) {
    const bool fwd = ways != Ways::Backward, bwd = ways != Ways::Forward;
    for (const Run& run : changed_runs(before, after)) {
        // The backward record holds the old cells, so that playing it undoes the forward one.
        if (fwd) append_text(film, REC_TEXT, after, run);
        if (bwd) append_text(film, REC_TEXT | REC_BACKWARD, before, run);
    }
    if (before.cursor_col != after.cursor_col || before.cursor_row != after.cursor_row) {
        if (fwd) append_record(film, {REC_CURSOR_POS, after.cursor_col, after.cursor_row});
        if (bwd)
            append_record(film,
                          {REC_CURSOR_POS | REC_BACKWARD, before.cursor_col, before.cursor_row});
    }
    if (before.shape != after.shape) {
        if (fwd) append_record(film, {REC_CURSOR_SHAPE, after.shape});
        if (bwd) append_record(film, {REC_CURSOR_SHAPE | REC_BACKWARD, before.shape});
    }
}

void append_delay(std::vector<uint8_t>& film, uint64_t units) {
    while (units > 0) {
        // 70000 units become 65535 and 4465; 0 units give no record.
        const uint16_t d = uint16_t(std::min<uint64_t>(units, 0xFFFF));
        append_record(film, {REC_PLAIN_DELAY, uint8_t(d), uint8_t(d >> 8)});
        units -= d;
    }
}

FilmStream::~FilmStream() {
    if (fd_ >= 0) ::close(fd_);
}

bool FilmStream::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

int write_fully(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as a full disk, or the loop might not end.
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        bytes = bytes.subspan(size_t(n));
    }
    return 0;
}

void FilmStream::write(std::span<const uint8_t> records, uint64_t now_us) {
    // After an error nothing more is written, as records behind a gap could not be reached by
    // their lengths.
    if (!records.empty() && !error_) {
        error_ = write_fully(fd_, records);
        if (!error_) bytes_ += records.size();
        unsynced_ = true;
    }
    // Called without new records too, so that earlier bytes are synced in a quiet time.
    sync_due(now_us);
}

void FilmStream::sync_due(uint64_t now_us) {
    if (!unsynced_ || now_us < synced_us_ + kSyncUs) return;
    fdatasync(fd_);
    synced_us_ = now_us;
    unsynced_ = false;
}

bool FilmStream::close() {
    if (fd_ < 0) return error_ == 0;
    // EINVAL only says that this kind of descriptor cannot be synced, such as a pipe.
    if (unsynced_ && fdatasync(fd_) != 0 && error_ == 0 && errno != EINVAL) error_ = errno;
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    // The calls above may have changed errno; the caller finds the first error there.
    errno = error_;
    return error_ == 0;
}

} // namespace vsf
