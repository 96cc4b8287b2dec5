// vsf make on arbitrary text: an error names a line of the text; a film it
// makes has sound framing and comes back from its own dump.
#include "fuzz/film_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const vsf::MakeResult r = vsf::make_film(text);
    if (r.error) {
        const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
        fuzz::expect(r.error->line >= 1 && size_t(r.error->line) <= lines,
                     "an error names a line of the text");
        fuzz::expect(!r.error->message.empty(), "an error says what is wrong");
        return 0;
    }
    fuzz::expect_round_trip(r.film);
    return 0;
}
