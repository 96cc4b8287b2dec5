// Decoding PCX pictures from memory: into the emulated VGA (and from there
// into RGB as the monitor shows it), side by side with SDL2_image's PCX
// loader on the same bytes, and a copy of a 640x480 RGB frame as the floor
// of any decoder that writes one. Prints, from the medians of five runs, our
// time over SDL2_image's and, for the 16-colour picture in RGB, over the
// copy at the end.
#include "bench/demo_screen.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tools/pcx/demo_pictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>

namespace {

// The files are built once, on the first call, and live in a static, so the references handed out
// stay valid to the end of the program. A name that is not among them aborts, so a renamed picture
// stops the bench at once.
const std::vector<uint8_t>& demo(const std::string& name) {
    static const std::vector<pcx::DemoFile> files = pcx::demo_files();
    for (const auto& f : files)
        if (f.name == name) return f.bytes;
    std::abort();
}

// The title (320x200x256) and the diagram (640x480x16) of the demo show.
const std::vector<uint8_t>& picture(bool planar) {
    return demo(planar ? "diagramm.pcx" : "titel.pcx");
}

// The host stands before the machine because members are built in order and the machine is
// constructed on the host.
struct Pc {
    host::HeadlessHost host;
    pc::Machine m{host};
    pc::Frame frame;
};

// The machine is built outside the loop, so its start is not timed. Each iteration decodes the
// whole file again, and the step to RGB counts only when asked for.
void BM_Ours(benchmark::State& state, bool planar, bool rgb) {
    Pc pc;
    const auto& file = picture(planar);
    for (auto _ : state) {
        show_demo_picture(pc.m, file);
        if (rgb) pc.m.vga.render(pc.frame);
        benchmark::ClobberMemory();
    }
    // The rate counts bytes of the PCX file, not pixels written, and BM_Sdl counts the same way,
    // so the two can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_Sdl(benchmark::State& state, bool planar, bool rgb) {
    const auto& file = picture(planar);
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
        SDL_Surface* s = IMG_LoadPCX_RW(rw);
        // The loader leaves its source open, so it is closed here, before the surface is checked,
        // and a failed load does not leak it.
        SDL_RWclose(rw);
        if (!s) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        if (rgb) {
            // RGB888 takes 32 bits a pixel in SDL, the same size as the uint32_t pixels that
            // BM_FrameCopy copies.
            SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
            benchmark::DoNotOptimize(out->pixels);
            SDL_FreeSurface(out);
        }
        benchmark::DoNotOptimize(s->pixels);
        SDL_FreeSurface(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_FrameCopy(benchmark::State& state) {
    const std::vector<uint32_t> from(640 * 480, 0x00AA5500);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Both tables are indexed by a bool: false takes the first entry, true the second.
const char* kinds[] = {"320x200x256", "640x480x16"};
const char* stages[] = {"indexed", "rgb"};

// main registers and looks up its results by this name, so both must build it here: ("ours", true,
// false) gives "ours/640x480x16/indexed".
std::string name(const char* who, bool planar, bool rgb) {
    return std::string(who) + "/" + kinds[planar] + "/" + stages[rgb];
}

class Collect : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> us;
    // The mean, median and deviation of five repetitions share one function_name, so without the
    // test for the median the last one reported would overwrite the others. The name carries no
    // repetition suffix, which lets main find it as registered. The times are in microseconds
    // because that is the unit each benchmark is registered with.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred &&
                (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                us[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    for (bool planar : {false, true})
        for (bool rgb : {false, true}) {
            benchmark::RegisterBenchmark(name("ours", planar, rgb).c_str(), BM_Ours, planar, rgb)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(name("sdl2_image", planar, rgb).c_str(), BM_Sdl, planar,
                                         rgb)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    benchmark::RegisterBenchmark("memcpy/640x480/rgb", BM_FrameCopy)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    Collect report;
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\nours / SDL2_image (time, lower is faster):\n");
    for (bool planar : {false, true})
        for (bool rgb : {false, true}) {
            auto ours = report.us.find(name("ours", planar, rgb));
            auto sdl = report.us.find(name("sdl2_image", planar, rgb));
            // A benchmark that a filter on the command line left out, or that failed, has no
            // entry, and its row is skipped.
            if (ours == report.us.end() || sdl == report.us.end()) continue;
            std::printf("  %-12s %-8s %8.1f us / %8.1f us = %.2f\n", kinds[planar], stages[rgb],
                        ours->second, sdl->second, ours->second / sdl->second);
        }
    auto ours = report.us.find(name("ours", true, true));
    auto copy = report.us.find("memcpy/640x480/rgb");
    if (ours != report.us.end() && copy != report.us.end())
        std::printf("\nours / memcpy of the frame: 640x480x16 rgb %8.1f us / %8.1f us = %.2f\n",
                    ours->second, copy->second, ours->second / copy->second);
    benchmark::Shutdown();
    return 0;
}
