#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// What tells whether a host file or folder changed since it was last read:
// which one it is, its size and its change times to the nanosecond. A
// change whose times fall in the same step of the file system's clock as
// the last one leaves them as they were (a second or two on some file
// systems), so what was read counts as current only while the stamp stays
// and the last change lay kSettledNs or more back when the stamp was taken
// (`settled`): any later change then shows in the times.
struct HostStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool settled = false;

    bool same(const HostStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified_ns == o.modified_ns && changed_ns == o.changed_ns;
    }
    // Whether what was read under `earlier` holds for this stamp too.
    bool still(const HostStamp& earlier) const { return earlier.settled && same(earlier); }
};

constexpr int64_t kSettledNs = 2'000'000'000;

// Null when the host cannot say (the name is gone, the descriptor closed).
std::optional<HostStamp> host_stamp(int fd);
std::optional<HostStamp> host_stamp(const std::string& path);

} // namespace pc
