#include "tools/vsf/cast_export.h"
#include "tools/vsf/commands.h"
#include "tools/vsf/film_playback.h"
#include "tools/vsf/html_export.h"
#include "tools/vsf/picture_export.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace vsf {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int export_command(const std::vector<std::string>& args) {
    PlayOptions o;
    std::optional<std::string> title;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string speed;
        if (a == "--speed") {
            if (i + 1 >= args.size()) return command_error("export: --speed wants 1 to 5");
            speed = args[++i];
        } else if (a.size() == 3 && (a[0] == '-') && (a[1] == 'S' || a[1] == 's')) {
            speed = a.substr(2);
        } else if (a == "--title") {
            if (i + 1 >= args.size()) return command_error("export: --title wants a title");
            title = args[++i];
            continue;
        } else if (a == "--backward") {
            o.backward = true;
            continue;
        } else if (a.size() > 1 && a[0] == '-') {
            return command_error("export: unknown option " + a);
        } else {
            names.push_back(a);
            continue;
        }
        if (speed.size() != 1 || speed[0] < '1' || speed[0] > '5')
            return command_error("export: the speed is 1 to 5 (-S1 to -S5), not \"" + speed + "\"");
        o.speed = speed[0] - '0';
    }
    if (names.size() != 2)
        return command_error("export: vsf export FILM.VSF OUT.cast|OUT.gif|OUT.html|OUT.png|OUT/");
    const std::string& film = names[0];
    std::string out = names[1];

    namespace fs = std::filesystem;
    std::error_code ec;
    std::ostringstream cast;
    std::unique_ptr<FrameSink> sink;
    if (ends_with(out, "/") || fs::is_directory(out, ec)) {
        sink = png_frames_export(out);
    } else if (ends_with(out, ".cast")) {
        sink = cast_export(cast, title.value_or(fs::path(film).filename().string()));
    } else if (ends_with(out, ".gif")) {
        sink = gif_export(out);
    } else if (ends_with(out, ".png")) {
        sink = png_end_export(out);
    } else if (ends_with(out, ".html")) {
        PlayResult r = html_export(film, out, o);
        if (r.code != 0) std::fprintf(stderr, "vsf: %s\n", r.error.c_str());
        return r.code;
    } else {
        return command_error("export: " + host::message_name(out) +
                             " does not end in .cast, .gif, .html, .png or /");
    }
    // Each output is made whole or not at all (host::OutputFile).
    PlayResult r = play_headless(film, o, *sink);
    sink.reset();
    if (r.code == 0 && ends_with(out, ".cast")) {
        r.error = host::write_output_file(out, cast.str());
        if (!r.error.empty()) r.code = 2;
    }
    if (r.code != 0) std::fprintf(stderr, "vsf: %s\n", r.error.c_str());
    return r.code;
}

} // namespace vsf
