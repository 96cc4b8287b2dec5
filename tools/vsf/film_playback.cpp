/*
 * Opens and checks films, and plays one through the player's engine on a headless machine, passing
 * its changing screens to a sink. Playing goes in a fixed order: check the film, walk it for its
 * length and flags, place it in a temporary folder that serves as drive D:, run the machine, then
 * end the sink. FrameHost stands between machine and sink and captures from the player's started
 * callback to its finished one. Read errors arrive as exceptions and leave as code 2 in the
 * PlayResult.
 */
#include "tools/vsf/film_playback.h"

#include "host/headless/headless_host.h"
#include "host/message_name.h"
#include "host/screen_image.h"
#include "player/core/film_format.h"
#include "player/core/vsplay.h"
#include "tools/vsf/film_check.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace vsf {

namespace {

namespace fs = std::filesystem;

// Hands each screen the player shows to the sink, from the moment `begin`
// is called.
class FrameHost : public host::HeadlessHost {
  public:
    // The sink is held by reference and must outlive the host.
    explicit FrameHost(FrameSink& sink) : sink_(sink) {}

    // Frame times count from this moment, so what the player does before it adds nothing to them.
    void begin() {
        start_us_ = now_us();
        capturing_ = true;
    }
    // The player's closing clear of the screen is its own, not the film's.
    void finish() {
        end_us_ = now_us() - start_us_;
        capturing_ = false;
    }
    void present(pc::Machine& m) override {
        HeadlessHost::present(m);
        if (!capturing_) return;
        const host::TextScreen s = host::text_screen(m);
        std::vector<uint8_t> cells(s.cells.begin(), s.cells.end());
        // The cursor is part of the comparison, so moving or reshaping it alone makes a new frame.
        // Since `last_` starts empty, the first screen presented while capturing gets through.
        cells.insert(cells.end(), {s.cursor_col, s.cursor_row, s.cursor_start, s.cursor_end});
        if (cells == last_) return;
        last_ = std::move(cells);
        sink_.frame(now_us() - start_us_, m);
    }
    uint64_t end_us() const { return end_us_; }

  private:
    FrameSink& sink_;
    bool capturing_ = false;
    uint64_t start_us_ = 0, end_us_ = 0;
    std::vector<uint8_t> last_;
};

// A folder removed with its contents at the end of the scope. If mkdtemp fails, `path` stays
// empty, which play_headless reports and the destructor skips; the error code keeps removal from
// throwing.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "vsf-play-XXXXXX").string();
        if (mkdtemp(t.data())) path = t;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

} // namespace

PcScreen pc_screen_of(pc::Machine& m) {
    const host::TextScreen t = host::text_screen(m);
    PcScreen s;
    // The source holds character and attribute bytes in turn, so cell 3 comes from bytes 6 and 7.
    // The second bound guards against a source with fewer cells.
    for (size_t i = 0; i < s.cells.size() && 2 * i + 1 < t.cells.size(); ++i)
        s.cells[i] = {t.cells[2 * i], t.cells[2 * i + 1]};
    s.cursor_col = t.cursor_col;
    s.cursor_row = t.cursor_row;
    // Bit 20h of the start line hides the cursor. Otherwise the start line fills the high half and
    // the end line the low: 6 and 7 give 67h.
    s.shape = (t.cursor_start & 0x20)
                  ? CURSOR_SHAPE_HIDDEN
                  : uint8_t((t.cursor_start & 0x0F) << 4 | (t.cursor_end & 0x0F));
    return s;
}

PlayResult open_sound_film(const std::string& film_path, FilmSource& film) {
    PlayResult r;
    std::string why;
    // A film can open and still fail to read during the check; that throws and counts as
    // unreadable (2), not as unsound (1).
    try {
        if (!film.open(film_path.c_str(), why)) {
            r.code = 2;
            r.error = "cannot read " + host::message_name(film_path) + ": " + why;
        } else if (const CheckResult c = check_film(film); !c.sound()) {
            r.code = 1;
            r.error = host::message_name(film_path) + ": " +
                      fault_text(*(c.forward ? c.forward : c.backward));
        }
    } catch (const FilmReadError& e) {
        r.code = 2;
        r.error = "cannot read " + host::message_name(film_path) + ": " + e.why;
    }
    return r;
}

PlayResult read_sound_film(const std::string& film_path, std::vector<uint8_t>& film) {
    FilmSource source;
    PlayResult r = open_sound_film(film_path, source);
    if (r.code != 0) return r;
    // A read error here leaves `film` with the bytes copied so far, so its content counts only
    // when the code is 0.
    try {
        film.clear();
        source.copy(0, source.size(), [&](std::span<const uint8_t> b) {
            film.insert(film.end(), b.begin(), b.end());
        });
    } catch (const FilmReadError& e) {
        r.code = 2;
        r.error = "cannot read " + host::message_name(film_path) + ": " + e.why;
    }
    return r;
}

namespace {

// The film where drive D: can reach it, with each pause point a delay of
// kPausePointUnits: a hard link when there is none (no copy of a film of
// any size), else a copy written a window at a time.
bool place_film(FilmSource& film, const std::string& film_path, bool has_pause,
                const fs::path& to) {
    // A film with pause points has to be copied, since a hard link shares its bytes with the
    // original and the changes below would reach it. "-" names no file to link, and a link across
    // file systems fails; both fall through to the copy.
    if (!has_pause && film_path != "-" && ::link(film_path.c_str(), to.c_str()) == 0) return true;
    std::ofstream out(to, std::ios::binary);
    std::vector<uint8_t> block;
    auto flush = [&] {
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
        block.clear();
    };
    film_walk(film, 0, film.size(), false, [&](std::span<const uint8_t> payload, uint64_t at) {
        const size_t start = block.size();
        const auto record = film.at(at, payload.size() + FILM_FRAMING);
        block.insert(block.end(), record.begin(), record.end());
        // Taken after the insert, which may move the block's storage; the 2 skips the length word.
        uint8_t* p = &block[start + 2];
        // The masked type also catches pause points flagged for backward play. Two bytes are
        // replaced by two, low byte first (32 becomes 20h, 00h), so length and trailer still hold.
        if ((p[0] & REC_TYPE_MASK) == REC_DELAY && film_read16(p + 1) == 0) {
            p[1] = uint8_t(kPausePointUnits);
            p[2] = uint8_t(kPausePointUnits >> 8);
        }
        if (block.size() >= FilmSource::kWindow) flush();
        return true;
    });
    flush();
    // Closing writes out what the stream still buffers. Its error state persists, so the one test
    // after this covers the earlier writes too.
    out.close();
    return bool(out);
}

} // namespace

PlayResult play_headless(const std::string& film_path, const PlayOptions& o, FrameSink& sink) {
    FilmSource film;
    PlayResult r = open_sound_film(film_path, film);
    if (r.code != 0) return r;
    // Pause points get a time; the longest the film can take bounds the run.
    uint64_t units = 0;
    bool has_backward = false, has_pause = false;
    try {
        film_walk(film, 0, film.size(), false, [&](std::span<const uint8_t> payload, uint64_t) {
            if (payload[0] & REC_BACKWARD) has_backward = true;
            if ((payload[0] & REC_TYPE_MASK) == REC_DELAY) {
                const uint16_t d = film_read16(&payload[1]);
                has_pause = has_pause || d == 0;
                // Delays of both directions are added up, so the sum is an upper bound for the
                // timeout, not the play time.
                units += d == 0 ? kPausePointUnits : d;
            }
            return true;
        });
    } catch (const FilmReadError& e) {
        r.code = 2;
        r.error = "cannot read " + host::message_name(film_path) + ": " + e.why;
        return r;
    }
    if (o.backward && !has_backward) {
        r.code = 1;
        r.error = host::message_name(film_path) +
                  " has no backward records: the player cannot play it backward";
        return r;
    }

    // Declared at function level so that the film stays in place for the whole run and goes on
    // every return after it.
    TempDir dir;
    bool copied = false;
    try {
        copied = !dir.path.empty() && place_film(film, film_path, has_pause, dir.path / "FILM.VSF");
    } catch (const FilmReadError& e) {
        r.code = 2;
        r.error = "cannot read " + host::message_name(film_path) + ": " + e.why;
        return r;
    }
    if (!copied) {
        r.code = 2;
        r.error = "cannot write a copy of the film in " +
                  host::message_name(fs::temp_directory_path().string());
        return r;
    }
    FrameHost host(sink);
    // At 64 ms a unit plus a minute to spare, a film of 100 units may take 66,400 ms.
    host.set_timeout_ms(units * 64 + 60000);
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['D'] = dir.path.string();
    int code;
    {
        pc::Machine m(host, cfg);
        player::PlayRequest request;
        request.name.assign("D:FILM.VSF");
        // Speeds count from 1, steps from 0: speed 1 is step 0, speed 5 is step 4.
        request.options.speed_step = int16_t(o.speed - 1);
        request.options.backward = o.backward;
        request.options.started = [&] { host.begin(); };
        request.options.finished = [&] { host.finish(); };
        code = m.run([&](pc::Machine& pm) {
            player::player_run(pm, [&](pc::Machine&) { return request; });
        });
    }
    r.end_us = host.end_us();
    // A failed run returns without calling sink.end, so the sink does not take a partial film for
    // a finished one.
    if (code != 0) {
        r.code = 1;
        r.error = "the player ended with exit code " + std::to_string(code);
        return r;
    }
    sink.end(r.end_us);
    // Asked after end, so that errors in finishing the output are reported as well; `end_us` stays
    // set in that case.
    if (std::string e = sink.error(); !e.empty()) {
        r.code = 2;
        r.error = e;
    }
    return r;
}

} // namespace vsf
