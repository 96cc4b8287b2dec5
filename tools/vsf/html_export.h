#pragma once
#include "tools/vsf/export_formats.h"

#include <string>

namespace vsf {

// Writes one page that plays the film in a browser, with everything in it
// (the web build's program and page, the film), so that it opens from
// file:// and from any web server: vsplay itself on the PC in the page,
// at the speed of `o` to start with, with the player's keys and a row of
// controls below the screen, titled as `target` says. The page goes into
// another one as an iframe.
// The web build's files are found next to vsf or installed
// (host::find_web_files). The result's code as play_headless's.
PlayResult html_export(const std::string& film_path, const ExportTarget& target,
                       const PlayOptions& o);

} // namespace vsf
