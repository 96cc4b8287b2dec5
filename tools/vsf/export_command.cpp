/*
 * Reads the command line of the export, picks the format by the ending of the output name and runs
 * it. A format either works from the film file itself or supplies a sink that play_headless feeds
 * with the screens. Both ways give a PlayResult, whose code becomes the exit status. The command
 * line is checked in full before the film is touched.
 */
#include "tools/vsf/commands.h"
#include "tools/vsf/export_formats.h"
#include "tools/vsf/film_playback.h"

#include "host/message_name.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace vsf {

namespace {

void print_help() {
    std::fputs("usage: vsf export [-S1..-S5] [--backward] [--title T] FILM OUT\n"
               "Plays FILM as vsplay shows it, in virtual time, and writes what it shows\n"
               "in the format the ending of OUT names:\n",
               stdout);
    // The list comes from the same table of formats the command knows, so a new format appears in
    // the help by itself.
    for (const ExportFormat& f : export_formats()) {
        const std::string name = "OUT" + std::string(f.ending);
        // The text is printed by its length, as it need not end in a null byte.
        std::printf("  %-10s %.*s\n", name.c_str(), int(f.what.size()), f.what.data());
    }
    std::fputs("\n"
               "  -S1..-S5, --speed N  the speed, as vsplay's -S (default 1)\n"
               "  --backward           from the screen the film's end leaves back to its\n"
               "                       start, as vsplay's \"-\" plays it\n"
               "  --title T            the title of a cast or a page (default: the film's\n"
               "                       file name)\n"
               "  --help               this text\n"
               "A pause point lasts about two seconds. Exit status: 0 done, 1 the film is\n"
               "at fault, 2 a bad command line, unreadable input or unwritable output.\n",
               stdout);
}

} // namespace

int export_command(const std::vector<std::string>& args) {
    PlayOptions o;
    std::optional<std::string> title;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the speed options fill this and reach the check at the end of the loop; the other
        // branches return or continue first.
        std::string speed;
        // Acts as soon as it is met: words after it are not looked at, but a fault in a word
        // before it is reported first.
        if (a == "--help" || a == "-h") {
            print_help();
            return 0;
        } else if (a == "--speed") {
            if (i + 1 >= args.size()) return command_error("export: --speed wants 1 to 5");
            speed = args[++i];
        } else if (a.size() == 3 && (a[0] == '-') && (a[1] == 'S' || a[1] == 's')) {
            // "-S3" gives "3". "-Sx" also comes this way and is refused by the check below, while
            // "-S12" is too long and ends as an unknown option.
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
        return command_error("export: vsf export FILM.VSF OUT (vsf export --help)");
    const std::string& film = names[0];
    // Without --title, "films/a.vsf" gets the title "a.vsf".
    ExportTarget target{names[1], title.value_or(std::filesystem::path(film).filename().string())};
    const ExportFormat* format = export_format_for(target.out);
    if (!format)
        return command_error("export: " + host::message_name(target.out) + " does not end in " +
                             export_endings());
    // The sink made by writer(target) lasts until this whole statement ends, and so outlives the
    // playing.
    const PlayResult r = format->from_film ? format->from_film(film, target, o)
                                           : play_headless(film, o, *format->writer(target));
    if (r.code != 0) std::fprintf(stderr, "vsf: %s\n", r.error.c_str());
    return r.code;
}

} // namespace vsf
