#pragma once
#include "tools/vsf/film_playback.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vsf {

// Where an export goes and what it may carry besides the screens.
struct ExportTarget {
    std::string out;   // the file or folder named on the command line
    std::string title; // the film's name unless told otherwise
};

// One format `vsf export` writes: the ending of the output's name that
// picks it ("/" for a folder), what it holds (for the help), and its
// writer, which makes the output whole at the sink's end or not at all.
// A format that carries the film itself rather than the screens it shows
// (a page that plays it) has `from_film` instead of a writer.
struct ExportFormat {
    std::string_view ending;
    std::string_view what;
    std::unique_ptr<FrameSink> (*writer)(const ExportTarget&);
    PlayResult (*from_film)(const std::string& film, const ExportTarget&,
                            const PlayOptions&) = nullptr;
};

std::span<const ExportFormat> export_formats();

// The format for output `out`: the folder's when it ends in "/" or names a
// folder, else the one whose ending it has (in any case); null for none.
const ExportFormat* export_format_for(const std::string& out);

// ".cast, .gif, ... or /" for messages.
std::string export_endings();

} // namespace vsf
