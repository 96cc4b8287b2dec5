#include "pc/dos_folder_names.h"

#include "pc/host_stamp.h"

#include <mutex>
#include <unordered_map>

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
    std::unordered_map<std::string, Kept> folders;
};

Store& store() {
    static Store s;
    return s;
}

} // namespace

std::shared_ptr<const std::vector<DosName>> dos_folder_names(const std::string& host_dir,
                                                             int* error) {
    Store& s = store();
    // Taken before the folder is read: a change while it is read shows at
    // the next lookup.
    std::optional<HostStamp> now = host_stamp(host_dir);
    if (now) {
        std::lock_guard g(s.lock);
        auto it = s.folders.find(host_dir);
        if (it != s.folders.end() && now->still(it->second.stamp)) {
            *error = 0;
            return it->second.names;
        }
    }
    auto names = std::make_shared<const std::vector<DosName>>(dos_names_of_folder(host_dir, error));
    std::lock_guard g(s.lock);
    if (!now || *error) {
        s.folders.erase(host_dir);
        return names;
    }
    if (s.folders.size() >= kFoldersKept) s.folders.clear();
    s.folders[host_dir] = {*now, names};
    return names;
}

} // namespace pc
