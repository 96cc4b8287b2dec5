/*
 * Finds the export format for an output name in one constant table, which also supplies the
 * endings for messages, so a new row reaches both. The lookup first settles whether the name means
 * a folder, then returns the first row that fits. What it hands out points into that static table
 * and must not be freed.
 */
#include "tools/vsf/export_formats.h"

#include "tools/vsf/cast_export.h"
#include "tools/vsf/gif_export.h"
#include "tools/vsf/html_export.h"
#include "tools/vsf/png_end_export.h"
#include "tools/vsf/png_frames_export.h"
#include "tools/vsf/video_export.h"

#include "host/output_file.h"

#include <filesystem>

namespace vsf {

namespace {

constexpr std::string_view kFolder = "/";

constexpr ExportFormat kFormats[] = {
    {".cast", "an asciicast (version 2) for a terminal of 80 x 25", cast_export},
    {".gif", "an animated GIF", gif_export},
    {".html", "a web page that plays the film with the player's keys", nullptr, html_export},
    {".png", "the last screen as a PNG", png_end_export},
    {".mp4", "a video to share: H.264 (or MPEG-4 Part 2) in MP4", video_export},
    {".webm", "a video for the web: VP9 in WebM", video_export},
    {".mkv", "a lossless video: FFV1 in Matroska", video_export},
    {kFolder, "a folder of PNGs, one a screen, and frames.txt with their times", png_frames_export},
};

} // namespace

std::span<const ExportFormat> export_formats() {
    return kFormats;
}

const ExportFormat* export_format_for(const std::string& out) {
    std::error_code ec;
    // The error code keeps is_directory from throwing, so a name that does not exist yet is simply
    // no folder. An existing folder named a.gif picks the folder row.
    const bool folder =
        host::name_has_ending(out, kFolder) || std::filesystem::is_directory(out, ec);
    for (const ExportFormat& f : kFormats)
        if (folder ? f.ending == kFolder
                   : f.ending != kFolder && host::name_has_ending(out, f.ending))
            return &f;
    return nullptr;
}

std::string export_endings() {
    std::string s;
    const auto formats = export_formats();
    for (size_t i = 0; i < formats.size(); ++i) {
        // Three endings a, b, c come out as "a, b or c".
        if (i) s += i + 1 == formats.size() ? " or " : ", ";
        s += formats[i].ending;
    }
    return s;
}

} // namespace vsf
