// vsf import on arbitrary bytes: the header comes first and once, times
// never go back, a fault names a line of the input and says what is wrong,
// and whatever a cast shows becomes a sound film.
#include "fuzz/fuzz_support.h"
#include "tools/vsf/cast_reader.h"
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_recorder.h"

#include <algorithm>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::as_text(data, size));
    std::istringstream in(text);
    vsf::FilmRecorder rec({uint64_t(2000000), {}});
    int headers = 0;
    uint64_t last = 0;
    vsf::CastHandler h;
    h.header = [&](const vsf::CastHeader& head) {
        ++headers;
        fuzz::expect(head.version == 2 || head.version == 3, "a cast of version 2 or 3");
        fuzz::expect(head.cols >= 1 && head.rows >= 1, "a size of one cell at least");
    };
    h.output = [&](uint64_t t, std::string_view out) {
        fuzz::expect(headers == 1, "output comes after the one header");
        fuzz::expect(t >= last, "times never go back");
        last = t;
        rec.output(t, out);
    };
    const auto error = vsf::read_cast(in, h);
    if (error) {
        const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
        fuzz::expect(error->line >= 1 && error->line <= lines, "a fault names a line of the input");
        fuzz::expect(!error->message.empty(), "a fault says what is wrong");
        return 0;
    }
    fuzz::expect(headers == 1, "a cast read to its end has its header");
    rec.finish(last);
    fuzz::expect(vsf::check_film(rec.take()).sound(), "the film of a cast is sound");
    return 0;
}
