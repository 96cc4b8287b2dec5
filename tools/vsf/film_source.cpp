/*
 * Gives access to any part of a film file by keeping one window of it in memory. open() gets a
 * descriptor that can seek, notes the size and loads the first window; at() then loads another
 * only when the bytes asked for lie outside it. A load replaces the bytes that earlier spans point
 * to. Read failures come out of open() as false, and later as a thrown FilmReadError.
 */
#include "tools/vsf/film_source.h"

#include "pc/host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vsf {

namespace {

// Standard input as a file that can seek: itself where it is one, else a
// copy of it in an unnamed temporary file. -1 with `why` set on failure.
int seekable_stdin(std::string& why) {
    // A duplicate, so that the destructor closes it and not standard input itself.
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0) return dup(STDIN_FILENO);
    std::FILE* t = std::tmpfile();
    if (!t) {
        why = std::string("no temporary file: ") + std::strerror(errno);
        return -1;
    }
    // The duplicate keeps the unnamed file alive past fclose(). Its offset is left at the end,
    // which does not matter, as load() uses pread().
    const int fd = dup(fileno(t));
    std::fclose(t);
    char block[FilmSource::kWindow];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = "standard input broke off";
        if (n < 0 || (n > 0 && ::write(fd, block, size_t(n)) != n)) {
            if (n > 0) why = std::string("no room for standard input: ") + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        if (n == 0) return fd;
    }
}

} // namespace

FilmSource::~FilmSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FilmSource::open(const char* path, std::string& why) {
    path_ = path;
    if (std::strcmp(path, "-") == 0) {
        fd_ = seekable_stdin(why);
        if (fd_ < 0) return false;
    } else {
        const pc::HostFile h = pc::open_host_file(path, O_RDONLY | O_CLOEXEC);
        if (h.special) {
            why = std::string("it is ") + h.special + ", not a file";
            return false;
        }
        if (h.fd < 0) {
            why = std::strerror(h.error);
            return false;
        }
        fd_ = h.fd;
    }
    // A folder opens, and only its read fails.
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        why = std::strerror(EISDIR);
        return false;
    }
    size_ = uint64_t(st.st_size);
    if (size_ > 0) {
        try {
            load(0, size_t(std::min<uint64_t>(size_, kWindow)));
        } catch (const FilmReadError& e) {
            why = e.why;
            return false;
        }
    }
    return true;
}

void FilmSource::load(uint64_t from, size_t n) {
    window_.resize(n);
    size_t got = 0;
    while (got < n) {
        // pread() may give fewer bytes than asked, so the loop goes on from what it has.
        const ssize_t r = pread(fd_, window_.data() + got, n - got, off_t(from + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw FilmReadError{path_, std::strerror(errno)};
        if (r == 0) throw FilmReadError{path_, "the file grew shorter while it was read"};
        got += size_t(r);
    }
    window_at_ = from;
    bytes_ = window_;
}

std::span<const uint8_t> FilmSource::at(uint64_t offset, size_t n, bool backward) {
    // A film in memory is all in bytes_ and needs no window.
    if (fd_ < 0) return bytes_.subspan(size_t(offset), n);
    if (offset < window_at_ || offset + n > window_at_ + bytes_.size()) {
        // Going backward, the 2 bytes at 100000 load 34466 to 100002, so that the records before
        // them are at hand for the next steps.
        const uint64_t end = backward ? offset + n : std::min(size_, offset + kWindow);
        const uint64_t from = backward ? (end > kWindow ? end - kWindow : 0) : offset;
        load(from, size_t(end - from));
    }
    return bytes_.subspan(size_t(offset - window_at_), n);
}

void FilmSource::copy(uint64_t from, uint64_t to,
                      const std::function<void(std::span<const uint8_t>)>& out) {
    while (from < to) {
        const size_t n = size_t(std::min<uint64_t>(to - from, kWindow));
        // `out` must be done with the bytes when it returns: the next round may overwrite them.
        out(at(from, n));
        from += n;
    }
}

} // namespace vsf
