/*
 * Sorts paths by the mode stat reports and opens only regular files and folders. The outcome shows
 * in one field of HostFile: a descriptor, an errno value or the name of the refused kind.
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
    HostFile f{};
    if ((f.special = special_file(path))) return f;
    struct stat st {};
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since the first look.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        f.error = errno;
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
    // Only the open needed O_NONBLOCK; the caller gets a descriptor that blocks as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f.fd = fd;
    return f;
}

} // namespace pc
