// The player's film reader over arbitrary bytes, walked to the end and back
// through windows of several sizes (the first byte picks one). Every record
// it hands out lies inside its buffer and is the film's own bytes; it walks
// exactly the records that frame soundly in a window, and on a film that
// does not frame soundly it ends the program with exit code 1.
#include "fuzz/fuzz_support.h"
#include "pc/memory.h"
#include "player/core/film_format.h"
#include "player/core/film_reader.h"
#include "player/core/player_exit.h"
#include "player/core/vsplay.h"
#include "tools/vsf/film_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// File offsets of the records that tile the film, or none when one does not
// frame soundly in a window of `half` bytes.
std::optional<std::vector<uint32_t>> tiling(std::span<const uint8_t> film, uint16_t half) {
    std::vector<uint32_t> at;
    for (uint32_t p = 0; p < film.size();) {
        if (vsf::check_record(film, p, false)) return std::nullopt;
        const uint16_t length = film_read16(&film[p]);
        if (length + FILM_FRAMING > half ||
            film_check_payload(&film[p + 2], length, false) != FilmFault::None)
            return std::nullopt;
        at.push_back(p);
        p += length + FILM_FRAMING;
    }
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr uint16_t kHalves[] = {8192, 1024, 64, 16};
    const uint16_t half = kHalves[data[0] % 4];
    const std::span<const uint8_t> film(data + 1, size - 1);
    fuzz::put_file("film.vsf", film);
    fuzz::Rig& rig = fuzz::Rig::fresh();
    std::vector<uint32_t> forward, backward;
    const int code = rig.m.run([&](pc::Machine& m) {
        player::player_start_up(m);
        player::FilmReader r;
        fuzz::expect(player::film_open(m, r, half, player::CountedString(80, "D:\\FILM.VSF")) == 0,
                     "the film opens");
        auto take = [&](pc::FarPtr rec, std::vector<uint32_t>& seen) {
            fuzz::expect(rec.seg == r.buffer.seg && rec.off == r.buffer.off + uint16_t(r.position),
                         "the record is the reader's current one");
            const uint32_t at = uint16_t(r.position), whole = m.mem.read16(rec) + FILM_FRAMING;
            fuzz::expect(at + whole <= uint32_t(r.valid) && r.valid <= 2 * half,
                         "the record lies inside the buffer's valid bytes");
            const uint64_t file_at = uint64_t(r.block) * half + at;
            fuzz::expect(file_at + whole <= film.size() &&
                             std::memcmp(m.mem.at(rec), film.data() + file_at, whole) == 0,
                         "the record is the film's bytes");
            pc::FarPtr again;
            fuzz::expect(player::film_step(m, r, 0, again) && again == rec, "step 0 stays");
            fuzz::expect(seen.size() < film.size(), "every step moves on");
            seen.push_back(uint32_t(file_at));
        };
        pc::FarPtr rec;
        while (player::film_step(m, r, 1, rec)) take(rec, forward);
        while (player::film_step(m, r, -1, rec)) take(rec, backward);
        player::player_exit(m, player::EXIT_OK);
    });
    const auto want = tiling(film, half);
    fuzz::expect(code == (want ? 0 : 1), "only a film that does not frame soundly ends with 1");
    if (!want) return 0;
    fuzz::expect(forward == *want, "forward, every record in order");
    fuzz::expect(std::equal(backward.begin(), backward.end(), want->rbegin(), want->rend()),
                 "backward, every record in reverse");
    return 0;
}
