/*
 * Builds a folder that runs a batch file in the browser. write_web_site begins a drive script with
 * the command's words, walks the batch file's folder and adds its regular files, then writes the
 * web build's two files and the script to the output folder. A step that reports an error ends the
 * work through fail with one line of text, and files written before it stay where they are.
 */
#include "apps/stapel/web_site.h"

#include "host/output_file.h"
#include "host/web/web_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace apps {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWebFiles[] = {host::kWebSitePage, host::kWebProgram};

// The content replaces what bytes held before, so one buffer serves for file after file.
bool read_file(const fs::path& p, std::string& bytes) {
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

WebSiteResult write_web_site(const WebSite& site) {
    std::error_code ec;
    fs::path batch(site.batch);
    // VORTRAG.BAT alone has no parent path and means the current folder; demo/VORTRAG.BAT gives
    // demo.
    fs::path folder = batch.has_parent_path() ? batch.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) return fail(folder.string() + ": kein Ordner");
    // A name such as demo/ passes the folder check but names no file.
    if (batch.filename().empty()) return fail("keine Stapeldatei genannt");

    // The batch file goes in without its folder, because that folder is drive C: on the page.
    std::vector<std::string> args = {"stapel", batch.filename().string()};
    args.insert(args.end(), site.params.begin(), site.params.end());
    host::WebDrive drive;
    std::string bad;
    if (!host::web_drive_begin(drive, args, bad))
        return bad == args[1] ? fail(site.batch + ": der Name ist kein UTF-8")
                              : fail(bad + ": der Parameter ist kein UTF-8");

    // The folder has to exist before canonical can resolve it, and the walk below compares against
    // that resolved path.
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
        // Links are sorted out first, since is_directory and is_regular_file would answer for the
        // link's target.
        if (e.is_symlink(ec)) continue;
        if (e.is_directory(ec)) {
            // An output folder inside the batch file's folder is not entered, so an earlier page
            // does not end up in the new one.
            if (fs::equivalent(e.path(), out_real, ec)) it.disable_recursion_pending();
            continue;
        }
        if (e.is_regular_file(ec)) files.push_back(e.path().lexically_relative(folder));
    }
    std::sort(files.begin(), files.end());

    std::string bytes;
    for (const fs::path& f : files) {
        if (!read_file(folder / f, bytes)) return fail((folder / f).string() + ": nicht lesbar");
        if (!host::web_drive_add(drive, f.generic_string(), bytes))
            return fail((folder / f).string() + ": der Name ist kein UTF-8");
    }
    host::web_drive_end(drive);

    for (const char* f : kWebFiles) {
        if (!read_file(site.web_files / f, bytes))
            return fail((site.web_files / f).string() + ": nicht lesbar");
        if (!write_file(site.out / f, {bytes.data(), bytes.size()}))
            return fail((site.out / f).string() + ": nicht schreibbar");
    }
    fs::path drive_script = site.out / host::kWebDriveScript;
    if (!write_file(drive_script, drive.script))
        return fail(drive_script.string() + ": nicht schreibbar");
    return {.ok = true, .error = {}, .files = drive.files};
}

} // namespace apps
