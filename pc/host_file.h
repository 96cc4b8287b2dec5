#pragma once
#include <functional>
#include <string>

namespace pc {

// Opening a host file for a program or a tool without ever blocking: a
// FIFO, a socket or a device would wait in open() or read() for a peer
// that may never come, so they are refused before anything can block
// (checked before the open, and again on what was opened, in case the name
// was swapped in between). Folders open as open(2) opens them.
struct HostFile {
    int fd = -1;
    int error = 0;       // errno when the open failed
    const char* special; // "a FIFO", "a socket", "a device" when refused as such, else null
};
HostFile open_host_file(const std::string& path, int flags);
// The same for what `open_fd` opens (open(2) flags in; a descriptor, or
// -errno, out).
HostFile open_host_file(const std::function<int(int flags)>& open_fd, int flags);

// "a FIFO", "a socket" or "a device" when that is what the path names, else
// null (also when it names nothing).
const char* special_file(const std::string& path);

} // namespace pc
