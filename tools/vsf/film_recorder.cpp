#include "tools/vsf/film_recorder.h"

#include "tools/vsf/film_writer.h"

#include <algorithm>

namespace vsf {

FilmRecorder::FilmRecorder(Options o) : o_(std::move(o)), term_(o_.reply) {}

// A pause is measured from the last output, however often the time is
// looked at in between.
uint64_t FilmRecorder::film_us(uint64_t t_us) const {
    uint64_t gap = t_us > output_us_ ? t_us - output_us_ : 0;
    if (o_.max_pause_us) gap = std::min(gap, *o_.max_pause_us);
    return output_film_us_ + gap;
}

void FilmRecorder::advance(uint64_t t_us) {
    const uint64_t unit = film_us(t_us) / kUnitUs;
    if (unit > units_) {
        flush();
        append_delay(film_, unit - units_);
        units_ = unit;
        written_us_ = t_us;
    }
}

bool FilmRecorder::flush() {
    if (!pending_) return false;
    pending_ = false;
    const PcScreen now = term_.screen();
    // Output that leaves the screen unchanged writes no records.
    if (now == shown_) return false;
    append_changes(film_, shown_, now);
    shown_ = now;
    if (on_screen) on_screen(units_, shown_);
    return true;
}

void FilmRecorder::output(uint64_t t_us, std::string_view bytes) {
    advance(t_us);
    output_film_us_ = film_us(t_us);
    output_us_ = std::max(output_us_, t_us);
    term_.write(bytes);
    pending_ = true;
}

void FilmRecorder::idle(uint64_t t_us) {
    if (t_us >= written_us_ + kIdleUs) advance(t_us);
}

// The last screen stays at least one unit, so that backward play, which
// starts with the last changes undone, shows it too.
void FilmRecorder::finish(uint64_t t_us) {
    advance(t_us);
    if (flush()) {
        append_delay(film_, 1);
        ++units_;
    }
}

std::vector<uint8_t> FilmRecorder::take() {
    std::vector<uint8_t> out;
    out.swap(film_);
    return out;
}

} // namespace vsf
