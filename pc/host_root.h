#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pc {

// The host folder a drive stands for, held open, so that whatever is
// reached through it lies beneath it. Relative paths are host names joined
// by '/' ("" is the folder itself). A symbolic link on the way is followed
// while its target stays beneath the folder (an absolute target too, when
// it names a place inside it); one that leads out is refused with EXDEV,
// however deep it lies, and so is a ".." in a link's target that would
// climb above the folder. Magic links (/proc/self/fd/N) are never jumped
// through. Nothing is checked first and opened later: each step opens
// relative to the folder it stands in.
class HostRoot {
  public:
    explicit HostRoot(std::string path);
    ~HostRoot();
    HostRoot(const HostRoot&) = delete;
    HostRoot& operator=(const HostRoot&) = delete;

    const std::string& path() const { return path_; }
    // 0, or the errno of opening the folder itself.
    int error() const { return error_; }

    // open(2) below the folder: the descriptor, or -errno.
    int open(std::string_view relative, int flags, mode_t mode = 0) const;
    // The same by a walk in user space, one component at a time: what open
    // does where the kernel has no openat2, and what it does for a link
    // openat2 will not follow although it stays inside (an absolute target).
    int open_by_walk(std::string_view relative, int flags, mode_t mode = 0) const;

  private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    std::string real_path() const;
};

} // namespace pc
