#include "apps/stapel/web_site.h"

#include "host/output_file.h"
#include "pc/cp437.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace apps {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWebFiles[] = {"index.html", "praesentation.js"};
constexpr const char* kDriveScript = "laufwerk.js";

// A JSON string of UTF-8 text, everything but printable ASCII escaped, so
// that no name or word can end the string or the script. False when the
// text is no UTF-8.
bool append_json_string(std::string& out, std::string_view utf8) {
    out += '"';
    while (!utf8.empty()) {
        pc::Utf8Char c = pc::utf8_decode(utf8);
        if (c.status != pc::Utf8Char::Status::Ok) return false;
        utf8.remove_prefix(c.length);
        if (c.cp >= 0x20 && c.cp < 0x7F && c.cp != '"' && c.cp != '\\' && c.cp != '<' &&
            c.cp != '>' && c.cp != '&') {
            out += char(c.cp);
            continue;
        }
        auto unit = [&](unsigned u) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        };
        if (c.cp < 0x10000) {
            unit(unsigned(c.cp));
        } else {
            unsigned v = unsigned(c.cp) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
    return true;
}

void append_base64(std::string& out, const std::vector<char>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    if (size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 |
                     (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

bool read_file(const fs::path& p, std::vector<char>& bytes) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Whole or not at all, with the permissions the umask gives.
bool write_file(const fs::path& p, std::string_view text) {
    return host::write_output_file(p.string(), text).empty();
}

WebSiteResult fail(std::string what) {
    return {.ok = false, .error = std::move(what)};
}

} // namespace

std::optional<fs::path> find_web_files(const fs::path& program_dir) {
    for (const fs::path& dir :
         {program_dir / "web", program_dir / ".." / "share" / "praesentationswerkzeuge" / "web"}) {
        std::error_code ec;
        if (std::all_of(std::begin(kWebFiles), std::end(kWebFiles),
                        [&](const char* f) { return fs::is_regular_file(dir / f, ec); }))
            return dir.lexically_normal();
    }
    return std::nullopt;
}

WebSiteResult write_web_site(const WebSite& site) {
    std::error_code ec;
    fs::path batch(site.batch);
    fs::path folder = batch.has_parent_path() ? batch.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return fail(folder.string() + ": kein Ordner");
    if (batch.filename().empty()) return fail("keine Stapeldatei genannt");

    std::string script = "var praesentationLaufwerk = {\"args\": [\"stapel\", ";
    if (!append_json_string(script, batch.filename().string()))
        return fail(site.batch + ": der Name ist kein UTF-8");
    for (const std::string& p : site.params) {
        script += ", ";
        if (!append_json_string(script, p)) return fail(p + ": der Parameter ist kein UTF-8");
    }
    script += "],\n\"files\": [";

    fs::create_directories(site.out, ec);
    if (ec) return fail(site.out.string() + ": " + ec.message());
    fs::path out_real = fs::canonical(site.out, ec);

    // Sorted, so that the same folder always makes the same page.
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return fail(folder.string() + ": " + ec.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return fail(folder.string() + ": " + ec.message());
        const fs::directory_entry& e = *it;
        if (e.is_symlink(ec)) continue;
        if (e.is_directory(ec)) {
            if (fs::equivalent(e.path(), out_real, ec)) it.disable_recursion_pending();
            continue;
        }
        if (e.is_regular_file(ec)) files.push_back(e.path().lexically_relative(folder));
    }
    std::sort(files.begin(), files.end());

    WebSiteResult result;
    result.ok = true;
    std::vector<char> bytes;
    for (const fs::path& f : files) {
        if (!read_file(folder / f, bytes)) return fail((folder / f).string() + ": nicht lesbar");
        script += result.files ? ",\n[" : "\n[";
        if (!append_json_string(script, f.generic_string()))
            return fail((folder / f).string() + ": der Name ist kein UTF-8");
        script += ", \"";
        append_base64(script, bytes);
        script += "\"]";
        ++result.files;
    }
    script += "]};\n";

    for (const char* f : kWebFiles) {
        if (!read_file(site.web_files / f, bytes))
            return fail((site.web_files / f).string() + ": nicht lesbar");
        if (!write_file(site.out / f, {bytes.data(), bytes.size()}))
            return fail((site.out / f).string() + ": nicht schreibbar");
    }
    if (!write_file(site.out / kDriveScript, script))
        return fail((site.out / kDriveScript).string() + ": nicht schreibbar");
    return result;
}

} // namespace apps
