// Drawing each demo picture for the terminal, as the terminal host does when
// a picture is complete (the screen as RGB, then libchafa's canvas), in
// block symbols at 80x25 and in sixel, against the chafa command drawing the
// same picture (as PNG) at the same size, in the same run. Prints our time
// over chafa's; the chafa command is the peer a user would reach for.
//
// Usage: bench_terminal_picture [ROUNDS]
#include "bench/bench_run.h"
#include "bench/demo_screen.h"
#include "host/headless/headless_host.h"
#include "host/headless/snapshot.h"
#include "host/screen_image.h"
#include "host/terminal/picture_canvas.h"
#include "tools/pcx/demo_pictures.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Result {
    double ours_ms = 0, chafa_ms = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench-terminal-picture-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out").string();

    host::HeadlessHost h;
    pc::Machine m(h);
    host::PictureCanvas canvas({});
    const host::PicturePlace symbols_place = host::place_symbols({80, 25});
    const host::PictureChoice symbols{host::PictureProtocol::Symbols, host::ColourDepth::Direct};
    const host::PictureChoice sixel{host::PictureProtocol::Sixel, host::ColourDepth::Direct};

    std::printf("%-14s %-8s %10s %10s %7s\n", "picture", "output", "ours ms", "chafa ms", "ratio");
    double ours_total = 0, chafa_total = 0;
    for (const auto& file : pcx::demo_files()) {
        if (!file.name.ends_with(".pcx")) continue;
        show_demo_picture(m, file.bytes);
        pc::Frame frame;
        host::render_screen(m, frame);
        const std::string png = (dir / (file.name + ".png")).string();
        if (auto e = host::write_png(frame, png); !e.empty()) {
            std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        const std::string cells =
            std::to_string(symbols_place.cols) + "x" + std::to_string(symbols_place.rows);
        // chafa's sixel size for 64x24 cells of its own, which we then match.
        const std::vector<std::string> chafa_sixel = {"chafa", "-f",        "sixels", "-s",
                                                      "64x24", "--stretch", png};
        const std::vector<std::string> chafa_symbols = {
            "chafa", "-f",  "symbols",   "-c", "full", "--symbols", "block+space-wide-ambiguous",
            "-s",    cells, "--stretch", png};
        if (!bench_run(chafa_sixel, out)) {
            std::fprintf(stderr, "the chafa command did not run\n");
            return 1;
        }
        // The raster attributes: "1;1;WIDTH;HEIGHT.
        const std::string sixel_bytes = bench_read_all(out);
        int width = 0, height = 0;
        size_t at = sixel_bytes.find("\"1;1;");
        if (at == std::string::npos ||
            std::sscanf(sixel_bytes.c_str() + at, "\"1;1;%d;%d", &width, &height) != 2) {
            std::fprintf(stderr, "no sixel size in chafa's output\n");
            return 1;
        }
        host::PicturePlace sixel_place{0, 0, 64, 24, width, height};

        struct Case {
            const char* what;
            const host::PictureChoice& choice;
            const host::PicturePlace& place;
            const std::vector<std::string>& peer;
        };
        for (const Case& c : {Case{"symbols", symbols, symbols_place, chafa_symbols},
                              Case{"sixel", sixel, sixel_place, chafa_sixel}}) {
            Result r;
            std::string bytes;
            for (int i = 0; i < rounds; ++i) {
                auto t = Clock::now();
                bytes.clear();
                host::render_screen(m, frame);
                canvas.draw(bytes, frame, c.choice, c.place, host::TermCaps{});
                r.ours_ms += ms_since(t);
                t = Clock::now();
                bench_run(c.peer, out);
                r.chafa_ms += ms_since(t);
            }
            r.ours_ms /= rounds;
            r.chafa_ms /= rounds;
            ours_total += r.ours_ms;
            chafa_total += r.chafa_ms;
            std::printf("%-14s %-8s %10.2f %10.2f %7.2f\n", file.name.c_str(), c.what, r.ours_ms,
                        r.chafa_ms, r.ours_ms / r.chafa_ms);
        }
    }
    std::printf("\nours / chafa command (time, lower is faster): %.2f\n", ours_total / chafa_total);
    std::filesystem::remove_all(dir);
    return 0;
}
