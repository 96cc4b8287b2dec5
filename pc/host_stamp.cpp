#include "pc/host_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace pc {

namespace {

int64_t ns_of(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

HostStamp stamp_of(const struct stat& st) {
    HostStamp s;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.modified_ns = ns_of(st.st_mtim);
    s.changed_ns = ns_of(st.st_ctim);
    // The file system's times come from the wall clock; a time ahead of it
    // (a clock set back, a network disk) is never settled.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    s.settled = ns_of(now) - s.modified_ns >= kSettledNs;
    return s;
}

} // namespace

std::optional<HostStamp> host_stamp(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return stamp_of(st);
}

std::optional<HostStamp> host_stamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_of(st);
}

} // namespace pc
