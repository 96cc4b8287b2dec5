// The film reader walking a 100 MB film forward then backward, beside a plain
// sequential read() of the same file into an 8 KB buffer; a film's text
// records painted on the way forward and on the way back; and the text
// renderer's cells a second. The ratios between them are printed at the end.
#include "host/headless/headless_host.h"
#include "pc/memory.h"
#include "player/core/con.h"
#include "player/core/film_format.h"
#include "player/core/film_reader.h"
#include "player/core/render.h"
#include "player/services/file.h"
#include "player/services/mem.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kFilmBytes = 100u << 20;
constexpr size_t kPaintedFilmBytes = 8u << 20;

void put_record(std::vector<uint8_t>& film, const std::vector<uint8_t>& payload) {
    const auto length = uint16_t(payload.size());
    film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8)});
    film.insert(film.end(), payload.begin(), payload.end());
    film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8)});
}

// Text records of sizes from 8 bytes to the largest, in a fixed
// pseudo-random mix; with `escapes`, an attribute switch and a repeat in
// every line's worth of text, as films paint pictures.
std::vector<uint8_t> text_film(size_t bytes, bool escapes) {
    std::vector<uint8_t> film;
    film.reserve(bytes + FILM_RECORD_MAX);
    uint32_t seed = 1;
    while (film.size() < bytes) {
        seed = seed * 1103515245 + 12345;
        const size_t length = 4 + (seed >> 8) % (FILM_LENGTH_MAX - 3);
        std::vector<uint8_t> payload = {REC_TEXT, 0, 0, 7};
        while (payload.size() < length) {
            if (escapes && payload.size() % 80 == 70 && payload.size() + 5 <= length) {
                payload.insert(payload.end(), {TEXT_ESC_ATTR, uint8_t(0x10 + payload.size() % 7),
                                               TEXT_ESC_REPEAT, 8, 0xC4});
                continue;
            }
            payload.push_back(uint8_t('A' + payload.size() % 26));
        }
        put_record(film, payload);
    }
    return film;
}

// Films in a folder of their own that goes when the benchmarks end.
struct FilmFolder {
    std::string dir = std::filesystem::temp_directory_path() / "benchfilmXXXXXX";
    FilmFolder() {
        dir = mkdtemp(dir.data());
        write("BIG.VSF", text_film(kFilmBytes, false));
        write("PAINTED.VSF", text_film(kPaintedFilmBytes, true));
    }
    ~FilmFolder() { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::vector<uint8_t>& film) const {
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(film.data()), std::streamsize(film.size()));
    }
};

const std::string& film_folder() {
    static const FilmFolder folder;
    return folder.dir;
}

// Runs `walk` on a player's machine with the film open in a reader of
// 8 KB halves.
template <typename Walk> void with_film(benchmark::State& state, const char* name, Walk walk) {
    host::HeadlessHost host;
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['D'] = film_folder();
    pc::Machine m(host, cfg);
    m.run([&](pc::Machine& m) {
        player::FilmReader r;
        if (player::film_open(m, r, 8192, player::CountedString(80, name)) != 0)
            return state.SkipWithError("film_open failed");
        walk(m, r);
    });
}

void BM_FilmReaderForwardThenBackward(benchmark::State& state) {
    const auto size = std::filesystem::file_size(film_folder() + "/BIG.VSF");
    for (auto _ : state) {
        uint64_t records = 0;
        with_film(state, "D:\\BIG.VSF", [&](pc::Machine& m, player::FilmReader& r) {
            pc::FarPtr rec;
            while (player::film_step(m, r, 1, rec)) records++;
            while (player::film_step(m, r, -1, rec)) records++;
        });
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * 2 * size));
}
BENCHMARK(BM_FilmReaderForwardThenBackward)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SequentialRead8K(benchmark::State& state) {
    const std::string path = film_folder() + "/BIG.VSF";
    const auto size = std::filesystem::file_size(path);
    std::vector<char> buf(8192);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        ssize_t n;
        uint64_t total = 0;
        while ((n = read(fd, buf.data(), buf.size())) > 0) total += uint64_t(n);
        close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_SequentialRead8K)->Unit(benchmark::kMillisecond)->Iterations(3);

// The film walked to its end and back, its text records painted on the way
// given by range(0): +1 forward, -1 backward.
void BM_PaintText(benchmark::State& state) {
    const int painted = int(state.range(0));
    const auto size = std::filesystem::file_size(film_folder() + "/PAINTED.VSF");
    for (auto _ : state) {
        with_film(state, "D:\\PAINTED.VSF", [&](pc::Machine& m, player::FilmReader& r) {
            pc::FarPtr rec;
            for (int step : {1, -1}) {
                while (player::film_step(m, r, step, rec)) {
                    if (step != painted) continue;
                    const uint16_t length = m.mem.read16(rec);
                    player::render_text(m, m.mem.read8(rec + film_field::kTextCol),
                                        m.mem.read8(rec + film_field::kTextRow),
                                        m.mem.read8(rec + film_field::kTextAttr),
                                        rec + film_field::kText, uint16_t(length - 4));
                }
            }
        });
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_PaintText)
    ->Arg(1)
    ->Arg(-1)
    ->ArgName("step")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A full screen of text, as films paint a picture: runs of characters with a
// repeat and an attribute switch every 80 bytes.
void BM_RenderText(benchmark::State& state) {
    host::HeadlessHost host;
    pc::MachineConfig cfg;
    cfg.mono = state.range(0) != 0;
    pc::Machine m(host, cfg);
    std::vector<uint8_t> text;
    int cells = 0;
    while (cells < 2000) {
        for (int i = 0; i < 70; i++) text.push_back(uint8_t('A' + i % 26));
        text.insert(text.end(), {0x01, 8, 0xC4, 0x02, uint8_t(0x10 + cells % 7)});
        cells += 78;
    }
    const pc::FarPtr at{0x2000, 0};
    m.mem.copy_in(at, text.data(), text.size());
    for (auto _ : state) player::render_text(m, 0, 0, 0x1F, at, uint16_t(text.size()));
    state.counters["cells/s"] =
        benchmark::Counter(double(cells) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderText)->Arg(0)->Arg(1)->ArgName("mono");

// Keeps each benchmark's time an iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // a's time over b's; 0 when either did not run.
    double ratio(const std::string& a, const std::string& b) const {
        const auto x = seconds.find(a), y = seconds.find(b);
        return x == seconds.end() || y == seconds.end() || y->second == 0 ? 0
                                                                          : x->second / y->second;
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The walk reads the film twice, read() once.
    const double walk = reporter.ratio("BM_FilmReaderForwardThenBackward/iterations:3",
                                       "BM_SequentialRead8K/iterations:3") /
                        2;
    const double paint =
        reporter.ratio("BM_PaintText/step:-1/iterations:3", "BM_PaintText/step:1/iterations:3");
    if (walk > 0)
        std::printf("film reader, forward then backward: %.2fx the time of read() a byte "
                    "(goal at most 2)\n",
                    walk);
    if (paint > 0)
        std::printf("text painted backward: %.2fx the time of forward (goal at most 2)\n", paint);
    return 0;
}
