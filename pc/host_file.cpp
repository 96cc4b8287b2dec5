/*
 * Opens host files without waiting for a peer, by looking at what a name stands for, opening it
 * and checking the result again, and leaves the caller to close the descriptor it gets.
 */
#include "pc/host_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

const char* special_kind(mode_t mode) {
    if (S_ISREG(mode) || S_ISDIR(mode)) return nullptr;
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

} // namespace

const char* special_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? special_kind(st.st_mode) : nullptr;
}

HostFile open_host_file(const std::string& path, int flags) {
    return open_host_file(
        [&](int f) {
            int fd = ::open(path.c_str(), f | O_CLOEXEC);
            return fd < 0 ? -errno : fd;
        },
        flags);
}

HostFile open_host_file(const std::function<int(int flags)>& open_fd, int flags) {
    HostFile f{};
    struct stat st {};
    // O_PATH reaches the file without opening the device or FIFO behind it. A failed look is no
    // error yet, as `flags` may ask for the file to be created.
    if (int look = open_fd(O_PATH); look >= 0) {
        f.special = fstat(look, &st) == 0 ? special_kind(st.st_mode) : nullptr;
        ::close(look);
        if (f.special) return f;
    }
    int fd = open_fd(flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        f.error = -fd;
        return f;
    }
    if (fstat(fd, &st) != 0) {
        f.error = errno;
        ::close(fd);
        return f;
    }
    if ((f.special = special_kind(st.st_mode))) {
        ::close(fd);
        return f;
    }
    // O_NONBLOCK was wanted for the open alone; later reads and writes block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f.fd = fd;
    return f;
}

} // namespace pc
