/*
 * Runs one program without screen or keyboard and writes what was asked of the run: snapshots, a
 * beep list, a video. The parsed options set up a host, the machine runs the program on it, and
 * afterwards the host's records become messages, files and the exit status.
 */
#include "apps/common/programs.h"
#include "apps/pcrun/options.h"
#include "host/headless/headless_host.h"
#include "host/i18n.h"
#include "host/output_file.h"
#include "host/video/video_host.h"
#include "project_version.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

int main(int argc, char** argv) {
    host::messages_init();
    // Accepted only as the sole word, because the option table behind parse_options has no
    // --version.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        project::print_version("pcrun");
        return 0;
    }
    auto parsed = pcrun::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, _("pcrun: %s\nTry 'pcrun --help'.\n"), parsed.error.c_str());
        return 2;
    }
    const pcrun::Options& o = parsed.options;
    if (o.help) {
        std::fputs(_(pcrun::kUsage), stdout);
        return 0;
    }

    // A video frames every screen in 640x480, the largest the VGA shows.
    std::optional<host::VideoFile> video;
    // Declared after video, so that the host, which is given a reference to it, is destroyed
    // first.
    std::unique_ptr<host::HeadlessHost> host_of_run;
    if (o.video_path.empty()) {
        host_of_run = std::make_unique<host::HeadlessHost>(o.keys);
    } else {
        video.emplace(o.video_path, 640, 480);
        if (!video->error().empty()) {
            std::fprintf(stderr, "pcrun: %s\n", video->error().c_str());
            return 125;
        }
        host_of_run = std::make_unique<host::VideoHost>(o.keys, *video);
    }
    host::HeadlessHost& h = *host_of_run;
    for (const auto& s : o.snapshots) h.add_snapshot(s.at_ms, s.path);
    if (o.timeout_ms) h.set_timeout_ms(*o.timeout_ms);
    int code;
    {
        // The inner block ends the machine's life before the host's records are read and the video
        // is finished.
        pc::Machine m(h, o.config);
        apps::install_programs(m);
        // The lookup cannot give null here: parse_options succeeded without --help, so o.program
        // is a name from the same table.
        code = m.run(apps::find_program(o.program)->entry);
    }

    if (h.waited_for_key_in_vain())
        std::fputs(_("pcrun: the program waits for a key, and --keys has none left\n"), stderr);
    // A failure only sets this flag, so the remaining files are still written and reported. At the
    // end it outweighs the program's own exit code.
    bool failed = false;
    for (const auto& e : h.errors()) {
        std::fprintf(stderr, "pcrun: %s\n", e.c_str());
        failed = true;
    }
    if (!o.beeps_path.empty()) {
        if (const std::string e = host::write_output_file(o.beeps_path, h.beeps_text());
            !e.empty()) {
            std::fprintf(stderr, "pcrun: %s\n", e.c_str());
            failed = true;
        }
    }
    if (video) {
        if (const std::string e = video->finish(h.now_us(), h.beeps()); !e.empty()) {
            std::fprintf(stderr, "pcrun: %s\n", e.c_str());
            failed = true;
        }
    }
    return failed ? 125 : code;
}
