// The emulated DOS's walls around a drive, over folder trees with links:
// the tree (one entry a line: "d NAME" a folder, "f NAME" a file, "l NAME
// TARGET" a symbolic link, where TARGET may begin with @ROOT or @OUT for the
// drive's folder and the folder beside it), then DOS paths, one a line, each
// opened, made, listed, entered and resolved, and host paths below the
// drive opened directly. Nothing outside the drive's folder is ever read,
// written, made or entered: the files beside it hold a secret no read may
// return, and the folder beside it is the same at the end.
#include "fuzz/fuzz_support.h"
#include "pc/dos_dirs.h"
#include "pc/dos_files.h"
#include "pc/host_root.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "GEHEIM";

std::vector<std::string> lines_of(std::string_view text, size_t most) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < most) {
        size_t nl = text.find('\n');
        lines.emplace_back(text.substr(0, nl));
        text.remove_prefix(nl == text.npos ? text.size() : nl + 1);
    }
    return lines;
}

// A name below the drive's folder that stays there as written.
bool sound_name(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '/' || name.find('\0') != name.npos)
        return false;
    for (const auto& part : fs::path(name))
        if (part == "." || part == "..") return false;
    return true;
}

void build_tree(const fs::path& root, const fs::path& out, std::string_view text) {
    std::error_code ec;
    for (const std::string& line : lines_of(text, 24)) {
        if (line.size() < 3 || line[1] != ' ') continue;
        std::string rest = line.substr(2);
        std::string target;
        if (line[0] == 'l') {
            size_t blank = rest.find(' ');
            if (blank == rest.npos) continue;
            target = rest.substr(blank + 1);
            rest.resize(blank);
            if (target.rfind("@ROOT", 0) == 0) target = root.string() + target.substr(5);
            if (target.rfind("@OUT", 0) == 0) target = out.string() + target.substr(4);
            if (target.empty() || target.find('\0') != target.npos) continue;
        }
        if (!sound_name(rest)) continue;
        const fs::path p = root / rest;
        fs::create_directories(p.parent_path(), ec);
        if (line[0] == 'd') fs::create_directories(p, ec);
        // A name that cannot be a file (a folder's already) makes none.
        if (line[0] == 'f') std::ofstream(p, std::ios::binary) << "drin";
        if (line[0] == 'l') fs::create_symlink(target, p, ec);
    }
}

std::set<std::string> contents_of(const fs::path& dir) {
    std::set<std::string> seen;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        seen.insert(it->path().string() + ":" +
                    std::to_string(it->is_symlink() ? 0 : fs::file_size(it->path(), ec)));
    return seen;
}

// The opened descriptor lies in the drive's folder (or is none).
void expect_inside(int fd, const std::string& real_root) {
    if (fd < 0) return;
    char buf[4096];
    ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    ::close(fd);
    fuzz::expect(n > 0, "an opened descriptor has a path");
    std::string got(buf, size_t(n));
    fuzz::expect(got == real_root || got.rfind(real_root + "/", 0) == 0,
                 "nothing outside the drive's folder is opened");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 2);
    fuzz::clear_folder();
    const fs::path root = fs::path(fuzz::folder()) / "root", out = fs::path(fuzz::folder()) / "out";
    fs::create_directories(root);
    fs::create_directories(out / "tief");
    fuzz::put_file("out/geheim.txt",
                   {reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size()});
    fuzz::put_file("out/tief/GEHEIM",
                   {reinterpret_cast<const uint8_t*>(kSecret.data()), kSecret.size()});
    build_tree(root, out, fuzz::as_text(parts[0]));
    const std::set<std::string> outside_before = contents_of(out);
    const std::string real_root = fs::canonical(root).string();

    fuzz::Rig& rig = fuzz::Rig::fresh();
    pc::Machine& m = rig.m;
    pc::MachineConfig cfg = m.config();
    cfg.drives['C'] = cfg.drives['D'] = root.string();
    m.reset(cfg);
    const pc::HostRoot host_root(root.string());

    for (const std::string& path : lines_of(fuzz::as_text(parts[1]), 8)) {
        const auto res = m.files.resolve(path);
        if (!res.error && !res.drive_not_ready)
            fuzz::expect(res.host_path == root.string() ||
                             res.host_path.rfind(root.string() + "/", 0) == 0,
                         "a path resolves inside its drive's folder");
        // CON would wait for keys.
        for (uint8_t mode : {0, 2}) {
            if (res.device == pc::DosDevice::Con) break;
            auto h = mode == 0 ? m.files.open(path, 0) : m.files.create(path);
            if (!h.ok) continue;
            uint8_t buf[64];
            auto r = m.files.read(h.value, buf, sizeof buf);
            if (r.ok)
                fuzz::expect(
                    std::string_view(reinterpret_cast<char*>(buf), r.value).find(kSecret) ==
                        std::string_view::npos,
                    "no secret from outside is read");
            const uint8_t x = 'x';
            m.files.write(h.value, &x, 1);
            m.files.close(h.value);
        }
        m.files.attributes(path);
        pc::dos_matching_names(m, path, true);
        if (pc::dos_change_dir(m, path) == 0) {
            const std::string here = m.files.current_dir(2);
            fuzz::expect(here == root.string() || here.rfind(root.string() + "/", 0) == 0,
                         "the current folder stays in the drive");
            expect_inside(::open(here.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), real_root);
        }
        std::string rel = path;
        for (char& c : rel)
            if (c == '\\') c = '/';
        expect_inside(host_root.open(rel, O_RDONLY), real_root);
        expect_inside(host_root.open_by_walk(rel, O_RDONLY), real_root);
        expect_inside(host_root.open(rel, O_PATH), real_root);
        expect_inside(host_root.open_by_walk(rel, O_PATH), real_root);
    }
    m.files.close_all();
    fuzz::expect(contents_of(out) == outside_before, "nothing outside is made or changed");
    return 0;
}
