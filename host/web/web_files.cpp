/*
 * Finds the folder holding the web build's files, and builds the script that carries a command
 * line and a drive's files as text. The script grows by plain appending, so the calls must come in
 * order: web_drive_begin, any number of web_drive_add, then web_drive_end. Words and paths pass
 * through append_json_string, which can refuse them; contents go through append_base64, which
 * takes any bytes.
 */
#include "host/web/web_files.h"

#include "pc/cp437.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNeeded[] = {kWebProgram, kWebSitePage, kWebFilmPage};

fs::path installed_dir(const fs::path& program_dir) {
    return program_dir / ".." / "share" / "praesentationswerkzeuge" / "web";
}

// On bad UTF-8 it returns false with the opening quote and the characters before the fault already
// in out, so the caller must drop that text.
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

void append_base64(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts keep bytes from 0x80 up from being sign-extended into their
        // neighbours' bits. Three bytes make four digits: "Man" becomes TWFu.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
    }
    if (size_t rest = bytes.size() - i) {
        // One byte left over gives two digits and two '=', "M" becoming TQ==; two give three
        // digits and one '=', "Ma" becoming TWE=.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 |
                     (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

} // namespace

std::optional<fs::path> find_web_files(const fs::path& program_dir) {
    for (const fs::path& dir : {program_dir / "web", installed_dir(program_dir)}) {
        // With ec a folder that does not exist is no match instead of an exception; one missing
        // file rules the whole folder out.
        std::error_code ec;
        if (std::all_of(std::begin(kNeeded), std::end(kNeeded),
                        [&](const char* f) { return fs::is_regular_file(dir / f, ec); }))
            return dir.lexically_normal();
    }
    return std::nullopt;
}

std::optional<fs::path> find_own_web_files(std::string& where) {
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (auto found = find_web_files(dir)) return found;
    where = (dir / "web").string() + ", " + installed_dir(dir).lexically_normal().string();
    return std::nullopt;
}

bool web_drive_begin(WebDrive& d, std::span<const std::string> args, std::string& bad) {
    d.script = "var praesentationLaufwerk = {\"args\": [";
    d.files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) d.script += ", ";
        if (!append_json_string(d.script, args[i])) {
            bad = args[i];
            return false;
        }
    }
    d.script += "],\n\"files\": [";
    return true;
}

bool web_drive_add(WebDrive& d, std::string_view path, std::string_view bytes) {
    // files counts the finished entries, so only the first goes without a comma.
    d.script += d.files ? ",\n[" : "\n[";
    if (!append_json_string(d.script, path)) return false;
    d.script += ", \"";
    append_base64(d.script, bytes);
    d.script += "\"]";
    ++d.files;
    return true;
}

void web_drive_end(WebDrive& d) {
    d.script += "]};\n";
}

} // namespace host
