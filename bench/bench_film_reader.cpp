// The film reader walking a 100 MB film forward then backward, beside a plain
// sequential read() of the same file into an 8 KB buffer; and the text
// renderer's cells a second.
#include "host/headless/headless_host.h"
#include "player/core/con.h"
#include "player/core/film_format.h"
#include "player/core/film_reader.h"
#include "player/core/render.h"
#include "player/services/file.h"
#include "player/services/mem.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kFilmBytes = 100u << 20;

// Records of sizes from 8 bytes to the largest, in a fixed pseudo-random mix,
// in a folder of their own that goes when the benchmarks end.
struct BigFilm {
    std::string dir, path;
    BigFilm() {
        dir = std::filesystem::temp_directory_path() / "benchfilmXXXXXX";
        dir = mkdtemp(dir.data());
        path = dir + "/big.vsf";
        std::vector<uint8_t> film;
        film.reserve(kFilmBytes + FILM_RECORD_MAX);
        uint32_t seed = 1;
        while (film.size() < kFilmBytes) {
            seed = seed * 1103515245 + 12345;
            const uint16_t size = uint16_t(8 + (seed >> 8) % (FILM_RECORD_MAX - 7));
            const uint16_t length = uint16_t(size - FILM_FRAMING);
            film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8), REC_TEXT, 0, 0, 7});
            film.insert(film.end(), length - 4, 'x');
            film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8)});
        }
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(film.data()), std::streamsize(film.size()));
    }
    ~BigFilm() { std::filesystem::remove_all(dir); }
};

const std::string& big_film() {
    static const BigFilm film;
    return film.path;
}

void BM_FilmReaderForwardThenBackward(benchmark::State& state) {
    const std::string& path = big_film();
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        host::HeadlessHost host;
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        cfg.drives['D'] = std::filesystem::path(path).parent_path();
        pc::Machine m(host, cfg);
        uint64_t records = 0;
        m.run([&](pc::Machine& m) {
            player::FilmReader r;
            if (player::film_open(m, r, 8192, player::CountedString(80, "D:\\BIG.VSF")) != 0)
                return state.SkipWithError("film_open failed");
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
    const std::string& path = big_film();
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

} // namespace

BENCHMARK_MAIN();
