// The demo film on the headless PC: the bytes a terminal is sent when only the
// changed cells go out, against a full repaint of every frame, and the wall
// time of the whole film in virtual time.
//
// Usage: bench_film_terminal DEMO.VSF
#include "host/headless/headless_host.h"
#include "host/headless/key_list.h"
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "player/core/vsplay.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

// Sends every frame it is shown twice over: by difference and whole.
class CountingHost : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;

    // Counts only the presents that changed a cell or the cursor, so both byte totals cover the
    // same frames.
    uint64_t frames = 0, diff_bytes = 0, full_bytes = 0;

    // Draws the frame twice into a scratch string and adds up the lengths; nothing reaches a real
    // terminal. A present with no changed cells and the same cursor returns early and counts for
    // neither total.
    void present(pc::Machine& m) override {
        HeadlessHost::present(m);
        const auto cells = m.video.text_cells();
        const pc::CursorInfo c = m.video.get_cursor(0);
        const host::TermCursor cursor = host::term_cursor(c.col, c.row, c.start, c.end, false);
        std::string out;
        const auto runs = diff_.update(cells, 80, 25);
        if (runs.empty() && cursor == last_cursor_) return;
        frames++;
        diff_writer_.draw(out, cells, runs, false);
        diff_writer_.cursor(out, cursor, 80, 25);
        diff_bytes += out.size();
        out.clear();
        // Screen and writer both forget what they have sent, so the next update and draw produce
        // the whole picture again. Without this the full total would shrink to a second
        // difference.
        full_.forget();
        full_writer_.forget();
        full_writer_.draw(out, cells, full_.update(cells, 80, 25), false);
        full_writer_.cursor(out, cursor, 80, 25);
        full_bytes += out.size();
        last_cursor_ = cursor;
    }

  private:
    // Must stay above the two writers: members are initialised in the order they are declared, and
    // both writers are built from it.
    host::TermCaps caps_ = truecolor();
    static host::TermCaps truecolor() {
        host::TermCaps c;
        c.colours = host::ColourDepth::Direct;
        return c;
    }
    // Each way of sending has its own screen and writer, so forgetting the full one leaves the
    // state of the difference untouched.
    host::ShownScreen diff_{80, 25}, full_{80, 25};
    host::ScreenWriter diff_writer_{caps_, 80}, full_writer_{caps_, 80};
    host::TermCursor last_cursor_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DEMO.VSF\n", argv[0]);
        return 2;
    }
    // Made absolute first, because a bare DEMO.VSF has an empty parent path and drive D needs a
    // folder. A film at /films/DEMO.VSF is then played as D:\DEMO.VSF.
    const std::filesystem::path film = std::filesystem::absolute(argv[1]);
    CountingHost host(host::parse_key_list("Space@6000").keys);
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['D'] = film.parent_path();
    cfg.args = {"D:\\" + film.filename().string()};
    pc::Machine m(host, cfg);
    const auto start = std::chrono::steady_clock::now();
    const int code = m.run(vsplay_main);
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("demo film: exit code %d, %.0f ms of film time in %.1f ms of wall time\n", code,
                double(host.now_us()) / 1000, wall_ms);
    std::printf("frames sent: %llu\n", (unsigned long long)host.frames);
    // A difference of 50 bytes against 1000 for full repaints prints as 5.0 %.
    std::printf("bytes by difference: %llu, by full repaint: %llu, ratio %.1f %%\n",
                (unsigned long long)host.diff_bytes, (unsigned long long)host.full_bytes,
                100.0 * double(host.diff_bytes) / double(host.full_bytes));
    return code;
}
