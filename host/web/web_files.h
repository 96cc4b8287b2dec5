#pragma once
// The web build's files (scripts/build_web.sh), which stapel --web and
// vsf export take into the pages they write, and the pieces of JavaScript
// with which those pages carry their data.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The program: the PC, the programs and the web host, WebAssembly inside.
inline constexpr const char* kWebProgram = "praesentation.js";
// The page of a presentation's folder, which loads the drive and the program.
inline constexpr const char* kWebSitePage = "index.html";
// The page of one film with its controls, the same two scripts in it.
inline constexpr const char* kWebFilmPage = "film.html";
// The script that holds the command and drive C: of a page.
inline constexpr const char* kWebDriveScript = "laufwerk.js";

// Where the build or the install put the web files: web/ next to the
// program in the build tree, ../share/praesentationswerkzeuge/web/ installed.
std::optional<std::filesystem::path> find_web_files(const std::filesystem::path& program_dir);

// find_web_files for the running program; when they are missing, `where`
// names the folders looked in.
std::optional<std::filesystem::path> find_own_web_files(std::string& where);

// The script of a page's drive (laufwerk.js, or inline in the page):
// `var praesentationLaufwerk = {"args": [...], "files": [[path, base64]...]};`
// with the program's command line and the files of drive C: by their paths
// below it (with '/'). Every text is a JSON string with everything but
// printable ASCII escaped, so that no name or word can end the string or the
// script around it.
struct WebDrive {
    std::string script;
    int files = 0;
};

// Starts the script with the command line (UTF-8 words, the program's name
// first); false, with `bad` the word, when one is no UTF-8.
bool web_drive_begin(WebDrive& d, std::span<const std::string> args, std::string& bad);
// Adds a file; false when its path is no UTF-8.
bool web_drive_add(WebDrive& d, std::string_view path, std::string_view bytes);
void web_drive_end(WebDrive& d);

} // namespace host
