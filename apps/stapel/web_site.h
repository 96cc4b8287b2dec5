#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace apps {

// The web build's files that a site copies (praesentation.js, index.html).
// Where the build or the install put them: web/ next to this program in the
// build tree, ../share/praesentationswerkzeuge/web/ installed.
std::optional<std::filesystem::path> find_web_files(const std::filesystem::path& program_dir);

struct WebSite {
    std::filesystem::path web_files; // from find_web_files
    std::filesystem::path out;       // the folder to write
    std::string batch;               // the batch file as named on the command line (UTF-8)
    std::span<const std::string> params;
};

struct WebSiteResult {
    bool ok = false;
    std::string error; // one line of what went wrong
    int files = 0;     // presentation files written to the page's drive
};

// Writes a static folder that runs the batch file in a browser as stapel
// runs it: index.html and praesentation.js from the web build, and
// laufwerk.js, which holds the command and every file of the batch file's
// folder (its drive C:), subfolders included. Symbolic links and the output
// folder itself are left out.
WebSiteResult write_web_site(const WebSite& site);

} // namespace apps
