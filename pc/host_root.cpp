/*
 * Opens paths below one folder and refuses those that lead out of it. The folder's descriptor is
 * taken once at construction and serves as the starting point of each open. Where openat2 is
 * available the kernel does the confining; if it reports a link it will not follow, or cannot be
 * used, the path is walked again from the start in user space. The walk keeps a queue of
 * components still to go and a stack of folders entered, and a link feeds its target back into the
 * queue.
 */
#include "pc/host_root.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#define HAVE_OPENAT2 1
#endif
#include <unistd.h>
#include <vector>

namespace pc {

namespace {

// What Linux allows a path's resolution before it says ELOOP.
constexpr int kLinkLimit = 40;

// The components of a relative path, without empty ones and ".", in front
// of those still to go.
void push_front_components(std::deque<std::string>& parts, std::string_view path) {
    // Gathered first and inserted in one go to keep their order: "a//./b" puts a, then b in front.
    // ".." stays in for the walk to judge.
    std::vector<std::string> found;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") found.emplace_back(part);
        start = slash + 1;
    }
    parts.insert(parts.begin(), found.begin(), found.end());
}

// The rest of an absolute link target below `root`, or nothing when it
// lies elsewhere.
bool strip_root(std::string_view target, const std::string& root, std::string_view& rest) {
    if (root.empty()) return false;
    if (root == "/") {
        rest = target.substr(1);
        return true;
    }
    if (target.compare(0, root.size(), root) != 0) return false;
    // Without this test "/data/cat" would count as lying below "/data/c".
    if (target.size() > root.size() && target[root.size()] != '/') return false;
    rest = target.substr(root.size());
    return true;
}

} // namespace

HostRoot::HostRoot(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
}

HostRoot::~HostRoot() {
    if (fd_ >= 0) ::close(fd_);
}

std::string HostRoot::real_path() const {
    char buf[PATH_MAX];
    std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    // The descriptor's link in /proc names the folder even after a rename; realpath serves where
    // that gives no absolute path.
    ssize_t n = readlink(proc.c_str(), buf, sizeof buf);
    if (n > 0 && buf[0] == '/') return std::string(buf, size_t(n));
    if (::realpath(path_.c_str(), buf)) return buf;
    return {};
}

int HostRoot::open(std::string_view relative, int flags, mode_t mode) const {
    if (fd_ < 0) return -error_;
#ifdef HAVE_OPENAT2
    std::string path = relative.empty() ? std::string(".") : std::string(relative);
    open_how how{};
    how.flags = uint64_t(flags | O_CLOEXEC);
    // openat2 fails with EINVAL for a mode when nothing is to be created, where open(2) ignores
    // it.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, fd_, path.c_str(), &how, sizeof how);
    if (fd >= 0) return int(fd);
    // EXDEV: a link that leaves, or one with an absolute target, which the
    // walk tells apart. The others: a kernel (or a sandbox) without openat2.
    if (errno == EXDEV || errno == ENOSYS || errno == E2BIG || errno == EPERM)
        return open_by_walk(relative, flags, mode);
    return -errno;
#else
    // The browser's file system has no openat2; the walk is the whole check.
    return open_by_walk(relative, flags, mode);
#endif
}

int HostRoot::open_by_walk(std::string_view relative, int flags, mode_t mode) const {
    if (fd_ < 0) return -error_;
    // These descriptors are owned here until popped or closed by leave_all; the one returned to
    // the caller is never among them.
    std::vector<int> folders; // below the root, the deepest last
    auto here = [&] { return folders.empty() ? fd_ : folders.back(); };
    auto leave_all = [&] {
        for (int fd : folders) ::close(fd);
        folders.clear();
    };
    std::deque<std::string> parts;
    push_front_components(parts, relative);
    int links = 0;
    std::string real;
    // Goes on with a link's target in place of the link; false when it
    // leads out of the root.
    auto follow = [&](const std::string& target) {
        // The count covers the whole walk, so links that point at each other end here too.
        if (++links > kLinkLimit || target.empty()) return false;
        if (target[0] != '/') {
            push_front_components(parts, target);
            return true;
        }
        if (real.empty()) real = real_path();
        std::string_view rest;
        if (!strip_root(target, real, rest) && !strip_root(target, path_, rest)) return false;
        // An absolute target starts again from the root, so the folders entered so far no longer
        // apply.
        leave_all();
        push_front_components(parts, rest);
        return true;
    };
    auto link_text = [](int dir, const char* name, std::string& out) {
        char buf[PATH_MAX];
        ssize_t n = readlinkat(dir, name, buf, sizeof buf);
        if (n < 0) return false;
        out.assign(buf, size_t(n));
        return true;
    };

    int result = -ENOENT;
    for (;;) {
        // Nothing is left when the path was empty, ended in ".." or a link led to the root: the
        // folder reached is then opened itself.
        if (parts.empty()) {
            int fd = openat(here(), ".", flags | O_CLOEXEC, mode);
            result = fd < 0 ? -errno : fd;
            break;
        }
        std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == "..") {
            // Going up means returning to the folder the walk came from, without opening "..".
            // "a/../../b" drops a, then has nothing left to drop and is refused.
            if (folders.empty()) {
                result = -EXDEV;
                break;
            }
            ::close(folders.back());
            folders.pop_back();
            continue;
        }
        const bool last = parts.empty();
        const int step_flags = last ? flags : O_PATH;
        // With O_PATH, O_NOFOLLOW yields a descriptor of the link itself; other opens of a link
        // fail, and the error branch below finds out what stood there.
        int fd = openat(here(), part.c_str(), step_flags | O_NOFOLLOW | O_CLOEXEC, mode);
        int err = fd < 0 ? errno : 0;
        struct stat st {};
        bool is_link = false;
        if (fd >= 0) {
            if (fstat(fd, &st) != 0) {
                result = -errno;
                ::close(fd);
                break;
            }
            is_link = S_ISLNK(st.st_mode);
        } else if (err == ELOOP || err == ENOTDIR || err == EMLINK) {
            // These errors also arise without a link, ENOTDIR for instance from O_DIRECTORY on a
            // plain file, so the entry itself is examined.
            is_link =
                fstatat(here(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        }
        if (is_link) {
            std::string target;
            // With an empty name readlinkat reads the link that `fd` stands for, whatever the name
            // points to by now.
            bool read =
                fd >= 0 ? link_text(fd, "", target) : link_text(here(), part.c_str(), target);
            if (fd >= 0) ::close(fd);
            if (!read) {
                result = -errno;
                break;
            }
            if (!follow(target)) {
                result = links > kLinkLimit ? -ELOOP : -EXDEV;
                break;
            }
            continue;
        }
        if (fd < 0) {
            result = -err;
            break;
        }
        if (last) {
            result = fd;
            break;
        }
        // More components follow, so what was opened has to be a folder to serve as the next
        // starting point.
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            result = -ENOTDIR;
            break;
        }
        folders.push_back(fd);
    }
    leave_all();
    return result;
}

} // namespace pc
