/*
 * Builds a single HTML page that holds the player, the film and the arguments to start it with.
 * html_export() reads the film, loads the web build's page and program, packs film and arguments
 * into a drive script, and puts title, drive and program in place of three fixed lines of the
 * page. The helpers escape what is put in, so that it cannot end its element early. Each step that
 * fails returns at once, before the output is written.
 */
#include "tools/vsf/html_export.h"

#include "host/message_name.h"
#include "host/output_file.h"
#include "host/web/web_files.h"
#include "tools/vsf/commands.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace vsf {

namespace {

// The film's name on the page's drive C:; the player asks for a DOS name.
constexpr const char* kDriveFilm = "FILM.VSF";

// The lines of film.html that vsf fills in.
constexpr std::string_view kTitle = "<title>Film</title>";
// These tags must match the page byte for byte, or replace_once() does not find them. Replacing
// them with inline scripts is what frees the page from further files.
constexpr std::string_view kDriveTag = "<script src=\"laufwerk.js\"></script>";
constexpr std::string_view kProgramTag = "<script src=\"praesentation.js\"></script>";

// Works in one pass, so the & of an escape is not escaped again: a<b&c gives a&lt;b&amp;c. UTF-8
// bytes pass through unchanged.
std::string html_text(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// HTML ignores case in tag names. Setting bit 20h lowers a letter ('S' 53h becomes 's' 73h), and
// only the two cases of a letter can match here.
bool ends_script(std::string_view after_slash) {
    constexpr std::string_view kName = "script";
    if (after_slash.size() < kName.size()) return false;
    for (size_t i = 0; i < kName.size(); ++i)
        if ((after_slash[i] | 0x20) != kName[i]) return false;
    return true;
}

// A script as the content of a <script> element: "</script" (in a string
// of the script) would end the element, so its slash is escaped, which
// means the same in a string or a regular expression.
std::string inline_script(std::string_view js) {
    std::string out = "<script>";
    for (size_t at = 0;;) {
        // Looks for the next "</" that starts a script end tag and passes over others: in
        // a</b></SCRIPT> the </b> is copied as it is and the rest becomes <\/SCRIPT>.
        size_t end = js.find("</", at);
        while (end != std::string_view::npos && !ends_script(js.substr(end + 2)))
            end = js.find("</", end + 2);
        if (end == std::string_view::npos) {
            out += js.substr(at);
            break;
        }
        out += js.substr(at, end - at);
        out += "<\\/";
        at = end + 2;
    }
    return out + "</script>";
}

// Replaces the first match only; false, with the page unchanged, when there is none.
bool replace_once(std::string& page, std::string_view what, const std::string& with) {
    size_t at = page.find(what);
    if (at == std::string::npos) return false;
    page.replace(at, what.size(), with);
    return true;
}

PlayResult fail(int code, std::string why) {
    return {.code = code, .error = std::move(why)};
}

} // namespace

PlayResult html_export(const std::string& film_path, const ExportTarget& target,
                       const PlayOptions& o) {
    if (o.backward)
        return fail(2, "export: a page plays the film forward; its viewer goes back with -");
    std::vector<uint8_t> film;
    if (PlayResult r = read_sound_film(film_path, film); r.code != 0) return r;

    std::string where;
    auto web = host::find_own_web_files(where);
    if (!web) return fail(2, "export: the web build's files are missing (" + where + ")");
    std::string page, program, why;
    for (auto [name, text] :
         {std::pair{host::kWebFilmPage, &page}, {host::kWebProgram, &program}}) {
        std::string path = (*web / name).string();
        if (!read_file(path.c_str(), *text, why))
            return fail(2, "cannot read " + host::message_name(path) + ": " + why);
    }

    // The name given to the player has to be the one the film is added under below.
    std::vector<std::string> args = {"vsplay", kDriveFilm};
    if (o.speed != 1) args.push_back("-S" + std::to_string(o.speed));
    host::WebDrive drive;
    std::string bad;
    host::web_drive_begin(drive, args, bad);
    // The view carries the film's size, so zero bytes in it do not cut it short.
    host::web_drive_add(drive, kDriveFilm,
                        std::string_view(reinterpret_cast<const char*>(film.data()), film.size()));
    host::web_drive_end(drive);

    const std::string& title = target.title;
    // Escaping also breaks up tag text inside the title and the drive script, so the later
    // searches find the page's own tags.
    if (!replace_once(page, kTitle,
                      "<title>" + html_text(host::message_name(title)) + "</title>") ||
        !replace_once(page, kDriveTag, inline_script(drive.script)) ||
        !replace_once(page, kProgramTag, inline_script(program)))
        return fail(2, host::message_name((*web / host::kWebFilmPage).string()) +
                           " is not the film page of this vsf's web build");
    std::string error = host::write_output_file(target.out, page);
    if (!error.empty()) return fail(2, error);
    return {};
}

} // namespace vsf
