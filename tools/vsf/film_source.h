#pragma once
#include "player/core/film_format.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vsf {

// A film's bytes, held in memory or read from a file through a window of
// kWindow bytes, so that a film of any size is walked in the same small
// memory, forward and backward, as the player walks it. A record (at most
// FILM_RECORD_MAX bytes) always fits the window whole.
class FilmSource {
  public:
    static constexpr size_t kWindow = 64 * 1024;
    static_assert(kWindow >= 2 * FILM_RECORD_MAX);

    FilmSource() = default;
    explicit FilmSource(std::span<const uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    FilmSource(const FilmSource&) = delete;
    FilmSource& operator=(const FilmSource&) = delete;
    ~FilmSource();

    // Opens the file at `path` ("-": standard input, which is first copied
    // to a temporary file when it cannot seek) and reads its first window;
    // false with the reason in `why`. A FIFO, a socket or a device is
    // refused, as reading it could wait for ever.
    bool open(const char* path, std::string& why);

    uint64_t size() const { return size_; }
    // The path it was opened with; empty for a film in memory.
    const std::string& path() const { return path_; }

    // The `n` bytes at `offset` (n at most kWindow, all inside the film),
    // valid until the next call. A window read for them starts at `offset`,
    // or, where `backward`, ends after them, for a walk toward the start.
    // A read that fails throws FilmReadError.
    std::span<const uint8_t> at(uint64_t offset, size_t n, bool backward = false);
    uint16_t word(uint64_t offset, bool backward = false) {
        return film_read16(at(offset, 2, backward).data());
    }
    // The payload of the record whose length word is at `offset`; its
    // framing must lie inside the film.
    std::span<const uint8_t> payload(uint64_t offset, bool backward = false) {
        const auto r = at(offset, size_t(word(offset, backward)) + FILM_FRAMING, backward);
        return r.subspan(2, r.size() - FILM_FRAMING);
    }

    // Hands bytes [from, to) to `out` a window at a time.
    void copy(uint64_t from, uint64_t to, const std::function<void(std::span<const uint8_t>)>& out);

  private:
    std::span<const uint8_t> bytes_; // the film in memory, or the window
    std::vector<uint8_t> window_;
    uint64_t window_at_ = 0;
    uint64_t size_ = 0;
    int fd_ = -1;
    std::string path_;
    void load(uint64_t from, size_t n);
};

struct FilmReadError {
    std::string path; // as opened
    std::string why;
};

// Where a film made piece by piece goes.
using FilmSink = std::function<void(std::span<const uint8_t>)>;

// Each record's payload from byte `from` to byte `to` of a film whose
// framing is sound, first to last, or,
// with `backward`, last to first; `fn` returns false to stop. The byte
// after the last record handed on, or before it walking backward.
template <typename Fn>
uint64_t film_walk(FilmSource& film, uint64_t from, uint64_t to, bool backward, Fn fn) {
    if (!backward) {
        for (uint64_t p = from; p + FILM_FRAMING <= to;) {
            const std::span<const uint8_t> payload = film.payload(p);
            if (!fn(payload, p)) return p;
            p += payload.size() + FILM_FRAMING;
        }
        return to;
    }
    for (uint64_t p = to; p >= from + FILM_FRAMING;) {
        const uint64_t q = p - film.word(p - 2, true) - FILM_FRAMING;
        if (!fn(film.payload(q, true), q)) return p;
        p = q;
    }
    return from;
}

} // namespace vsf
