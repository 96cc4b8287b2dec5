// The emulated DOS's name resolution over arbitrary folders: the host names
// (one a line, at most 16; a name ending in "/" is a folder, "a/b" a file
// in a folder), then the DOS path to open, in two parts (see
// fuzz::split_parts). Each file holds its own host name. What a path
// resolves to stays inside the drive's folder; what opens is the file the
// resolution named; a name that is its own unique 8.3 form opens its file;
// the 8.3 form of a name is its own 8.3 form.
#include "fuzz/fuzz_support.h"
#include "pc/dos_files.h"
#include "pc/dos_names.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// The plain 8.3 names DOS programs type as they are: upper case letters,
// digits, "_" and "-", a name of one to eight and an extension of up to three.
bool plain_83(std::string_view n) {
    const size_t dot = n.find('.');
    const std::string_view base = n.substr(0, dot);
    const std::string_view ext = dot == n.npos ? "" : n.substr(dot + 1);
    auto ok = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
    };
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 && ok(base) && ok(ext) &&
           (dot == n.npos || !ext.empty());
}

std::vector<std::string> make_names(std::string_view list) {
    std::vector<std::string> files;
    size_t made = 0;
    while (!list.empty() && made < 16) {
        const size_t nl = list.find('\n');
        std::string name(list.substr(0, nl));
        list.remove_prefix(nl == list.npos ? list.size() : nl + 1);
        if (name.empty() || name.size() > 200 || name.find('\0') != name.npos) continue;
        const fs::path p = fs::path(fuzz::folder()) / name;
        bool sound = name.front() != '/';
        for (const auto& part : fs::path(name)) sound = sound && part != "." && part != "..";
        if (!sound) continue;
        // "a//b" is the file a/b, and holds that name.
        name = fs::path(name).lexically_normal().string();
        ++made;
        std::error_code ec;
        if (name.back() == '/') {
            fs::create_directories(p, ec);
            continue;
        }
        fs::create_directories(p.parent_path(), ec);
        if (ec || fs::exists(p, ec)) continue;
        fuzz::put_file(name, {reinterpret_cast<const uint8_t*>(name.data()), name.size()});
        files.push_back(name);
    }
    return files;
}

// The bytes of the file that `path` opens, or none.
std::optional<std::string> open_and_read(pc::Machine& m, std::string_view path) {
    const auto h = m.files.open(path, 0);
    if (!h.ok) return std::nullopt;
    std::string bytes(256, '\0');
    const auto n = m.files.read(h.value, reinterpret_cast<uint8_t*>(bytes.data()), 256);
    m.files.close(h.value);
    fuzz::expect(n.ok, "an opened file reads");
    bytes.resize(n.value);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 2);
    fuzz::clear_folder();
    const std::vector<std::string> files = make_names(fuzz::as_text(parts[0]));
    const std::string_view path = fuzz::as_text(parts[1]);
    fuzz::Rig& rig = fuzz::Rig::fresh();
    pc::Machine& m = rig.m;

    const std::string short_form = pc::dos_short_name(path);
    fuzz::expect(pc::dos_short_name(short_form) == short_form, "the 8.3 form is its own");

    const auto r = m.files.resolve(path);
    if (r.error == 0 && !r.drive_not_ready) {
        const std::string inside = fs::path(r.host_path).lexically_normal().string();
        fuzz::expect(inside == fuzz::folder() || inside.rfind(fuzz::folder() + "/", 0) == 0,
                     "a path stays inside its drive's folder");
        if (const auto got = open_and_read(m, path)) {
            const std::string rel =
                inside.substr(std::min(inside.size(), fuzz::folder().size() + 1));
            fuzz::expect(*got == rel, "what opens is the file the path resolved to");
        }
    }

    // How names outside ASCII come to DOS (and which of them clash with a
    // plain name) is the resolver's own business; with one in the folder
    // the plain names are not checked.
    std::map<std::string, int> forms;
    for (const auto& e : fs::directory_iterator(fuzz::folder())) {
        const std::string name = e.path().filename().string();
        if (std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) >= 0x80; }))
            return 0;
        ++forms[pc::dos_short_name(name)];
    }
    for (const std::string& f : files) {
        if (f.find('/') != f.npos || !plain_83(f) || forms[f] != 1) continue;
        const auto got = open_and_read(m, "D:\\" + f);
        fuzz::expect(got && *got == f, "a name that is its own unique 8.3 form opens its file");
    }
    return 0;
}
