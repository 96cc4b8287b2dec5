#include "pc/dos_folder_names.h"

#include "pc/host_stamp.h"

#include <map>
#include <mutex>

namespace pc {

namespace {

// Folders kept at once; past that the store starts afresh.
constexpr size_t kFoldersKept = 64;

struct Kept {
    HostStamp stamp;
    std::shared_ptr<const std::vector<DosName>> names;
};

struct Store {
    std::mutex lock;
    std::map<std::pair<uint64_t, uint64_t>, Kept> folders; // by device and inode
};

Store& store() {
    static Store s;
    return s;
}

} // namespace

std::shared_ptr<const std::vector<DosName>> dos_folder_names(int dir_fd, int* error) {
    Store& s = store();
    // Taken before the folder is read: a change while it is read shows at
    // the next lookup.
    std::optional<HostStamp> now = host_stamp(dir_fd);
    auto key = now ? std::pair(now->device, now->inode) : std::pair<uint64_t, uint64_t>();
    if (now) {
        std::lock_guard g(s.lock);
        auto it = s.folders.find(key);
        if (it != s.folders.end() && now->still(it->second.stamp)) {
            *error = 0;
            return it->second.names;
        }
    }
    auto names = std::make_shared<const std::vector<DosName>>(dos_names_of_folder(dir_fd, error));
    if (!now) return names;
    std::lock_guard g(s.lock);
    if (*error || !now->settled) {
        s.folders.erase(key);
        return names;
    }
    if (s.folders.size() >= kFoldersKept) s.folders.clear();
    s.folders[key] = {*now, names};
    return names;
}

} // namespace pc
