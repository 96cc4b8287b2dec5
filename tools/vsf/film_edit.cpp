/*
 * Cuts and joins films by copying their records and adding a few where pieces meet. Some records
 * are flagged for backward play alone, so an edit has two screens to keep right, one for each
 * direction. Replaying records on a PcScreen shows where each direction arrives, and
 * append_changes turns the difference between two screens into records. Output goes to the sink in
 * pieces, in film order, instead of being gathered whole.
 */
#include "tools/vsf/film_edit.h"

#include "tools/vsf/film_writer.h"

#include "player/core/film_format.h"

#include <algorithm>
#include <limits>

namespace vsf {

namespace {

// Reads the type byte unchecked, so the payload must not be empty.
bool backward_only(std::span<const uint8_t> payload) {
    return payload[0] & REC_BACKWARD;
}

// A plain delay's units; 0 for a pause point.
std::optional<uint16_t> plain_delay(std::span<const uint8_t> payload) {
    // The whole type byte is compared, flags included: a delay record with other flag bits gives
    // no value, which callers must keep apart from the 0 of a pause point.
    if (payload[0] != REC_PLAIN_DELAY) return std::nullopt;
    return film_read16(&payload[1]);
}

// The screen after the records in [from, to) of the film have played
// forward on `s`, then backward.
PcScreen played_forward(FilmSource& film, uint64_t from, uint64_t to, PcScreen s) {
    film_walk(film, from, to, false, [&](std::span<const uint8_t> p, uint64_t) {
        if (!backward_only(p)) apply_record(s, p);
        return true;
    });
    return s;
}

// Here `s` is the screen at `to`, and the records are met last to first.
PcScreen played_backward(FilmSource& film, uint64_t from, uint64_t to, PcScreen s) {
    film_walk(film, from, to, true, [&](std::span<const uint8_t> p, uint64_t) {
        if (backward_only(p)) apply_record(s, p);
        return true;
    });
    return s;
}

// A film made in pieces, handed to the sink a window at a time.
class Pieces {
  public:
    explicit Pieces(const FilmSink& sink) : sink_(sink) {}
    std::vector<uint8_t>& bytes() { return bytes_; }
    // Called after whole records are appended, so a piece does not split a record; the buffer may
    // exceed the window by the last append.
    void flush_when_full() {
        if (bytes_.size() >= FilmSource::kWindow) flush();
    }
    void flush() {
        if (!bytes_.empty()) sink_(bytes_);
        bytes_.clear();
    }

  private:
    // Held by reference: the sink must outlive this object.
    const FilmSink& sink_;
    std::vector<uint8_t> bytes_;
};

void append(std::vector<uint8_t>& film, std::span<const uint8_t> payload) {
    append_record(film, {payload.begin(), payload.end()});
}

// One write of the screen primitives: the run starts inside the screen and
// loses what would lie past its last cell.
void write_cells(PcScreen& s, int col, int row, uint8_t attr, const uint8_t* text, uint8_t fill,
                 int count) {
    col = col > PcScreen::kCols - 1 ? PcScreen::kCols - 1 : col;
    row = row > PcScreen::kRows - 1 ? PcScreen::kRows - 1 : row;
    const int first = row * PcScreen::kCols + col;
    // On an 80 by 25 screen a run of 5 from column 78 of row 24 starts at cell 1998 and keeps 2
    // cells.
    count = std::min(count, PcScreen::kCells - first);
    for (int i = 0; i < count; ++i) s.cells[size_t(first + i)] = {text ? text[i] : fill, attr};
}

void advance(int& col, int& row, int n) {
    // From column 78, 5 cells lead to column 3 of the next row. The row is not bounded here;
    // write_cells pulls it back to the last row for the next run, so where runs are split matters
    // at the bottom.
    col += n;
    row += col / PcScreen::kCols;
    col %= PcScreen::kCols;
}

} // namespace

void apply_record(PcScreen& s, std::span<const uint8_t> p) {
    // The mask drops the backward flag, so callers choose which records apply to their direction.
    switch (p[0] & REC_TYPE_MASK) {
    case REC_CURSOR_POS:
        s.cursor_col = std::min<uint8_t>(p[1], PcScreen::kCols - 1);
        s.cursor_row = std::min<uint8_t>(p[2], PcScreen::kRows - 1);
        return;
    case REC_CURSOR_SHAPE:
        s.shape = p[1];
        return;
    case REC_TEXT:
        break;
    default:
        return;
    }
    int col = p[1], row = p[2];
    uint8_t attr = p[3];
    const uint8_t* t = p.data() + 4;
    const size_t n = p.size() - 4;
    // Characters go out in runs of at most 255, each placed on its own.
    auto write = [&](size_t from, size_t to) {
        while (from < to) {
            const int k = int(std::min<size_t>(to - from, 255));
            write_cells(s, col, row, attr, t + from, 0, k);
            advance(col, row, k);
            from += size_t(k);
        }
    };
    size_t i = 0;
    while (i < n) {
        const size_t e = film_next_escape(t, i, n);
        write(i, e);
        // Ends at the last character, or at an escape lacking argument bytes, so the reads of t[e
        // + 1] and t[e + 2] below stay inside the text.
        if (e == n || e + film_text_step(t[e]) > n) break;
        if (t[e] == TEXT_ESC_REPEAT) {
            write_cells(s, col, row, attr, nullptr, t[e + 2], t[e + 1]);
            advance(col, row, t[e + 1]);
        } else {
            attr = t[e + 1];
        }
        i = e + film_text_step(t[e]);
    }
}

uint64_t film_units(FilmSource& film) {
    uint64_t units = 0;
    film_walk(film, 0, film.size(), false, [&](std::span<const uint8_t> p, uint64_t) {
        if (auto d = plain_delay(p)) units += *d;
        return true;
    });
    return units;
}

std::string cut_fault(uint64_t length, uint64_t from, std::optional<uint64_t> to) {
    // A start of 0 is allowed even for a film without delays, whose length is 0.
    if (from > 0 && from >= length) return "the cut's start lies at or after the film's end";
    if (to && *to <= from) return "the cut's end does not lie after its start";
    return {};
}

void cut_film(FilmSource& film, uint64_t from, std::optional<uint64_t> to, const FilmSink& out) {
    const uint64_t length = film_units(film);
    // The last records stand after the last delay: a cut to the end keeps them.
    const uint64_t end = !to || *to >= length ? std::numeric_limits<uint64_t>::max() : *to;
    // The records the cut keeps, [first, stop), lie between those before
    // `from`, which give the screen there, and those from `end` on;
    // delays under way at either are shortened to the part inside.
    auto walk_cut = [&](auto on_delay, auto on_kept, auto on_before) {
        uint64_t t = 0;
        return film_walk(film, 0, film.size(), false, [&](std::span<const uint8_t> p, uint64_t at) {
            if (const auto d = plain_delay(p); d && *d > 0) {
                // Cutting 10 to 25, a delay of 20 starting at 0 gives 10 units, and a delay of 10
                // starting at 20 gives 5.
                const uint64_t lo = std::max(t, from), hi = std::min(t + *d, end);
                if (hi > lo) on_delay(hi - lo);
                t += *d;
                return true;
            }
            if (t >= end) return false;
            // Records standing exactly at `from` have already played by then, so they go into the
            // opening screen instead of being kept. Pause points take this path too, as records
            // without length.
            if (from == 0 || t > from)
                on_kept(p, at);
            else if (!backward_only(p))
                on_before(p);
            return true;
        });
    };
    Pieces part(out);
    if (from > 0) {
        PcScreen at_from;
        std::optional<uint64_t> first;
        const uint64_t stop =
            walk_cut([](uint64_t) {},
                     [&](std::span<const uint8_t>, uint64_t at) {
                         if (!first) first = at;
                     },
                     [&](std::span<const uint8_t> p) { apply_record(at_from, p); });
        // When nothing is kept, `first` is empty and the range [stop, stop) replays no records.
        const uint64_t kept = first.value_or(stop);
        const PcScreen back =
            played_backward(film, kept, stop, played_forward(film, kept, stop, at_from));
        append_changes(part.bytes(), PcScreen{}, at_from, Ways::Forward);
        // The earlier screen comes first even for backward records: met in backward play, these
        // lead from `back` to `at_from`.
        append_changes(part.bytes(), at_from, back, Ways::Backward);
    }
    // The second walk writes. The opening records are still in the buffer or already sent, so they
    // precede what is kept.
    walk_cut(
        [&](uint64_t units) {
            append_delay(part.bytes(), units);
            part.flush_when_full();
        },
        [&](std::span<const uint8_t> p, uint64_t) {
            append(part.bytes(), p);
            part.flush_when_full();
        },
        [](std::span<const uint8_t>) {});
    part.flush();
}

void join_films(const std::vector<FilmSource*>& films, const FilmSink& out) {
    PcScreen end;
    for (size_t i = 0; i < films.size(); ++i) {
        FilmSource& film = *films[i];
        // Replayed from a cleared screen, because that is what the film's own records were made
        // against.
        const PcScreen own_end = played_forward(film, 0, film.size(), PcScreen{});
        if (i > 0) {
            Pieces seam(out);
            append_changes(seam.bytes(), end, PcScreen{}, Ways::Forward);
            append_changes(seam.bytes(), end, played_backward(film, 0, film.size(), own_end),
                           Ways::Backward);
            // film.copy writes straight to the sink, so the seam must leave the buffer first or it
            // would land after the film.
            seam.flush();
        }
        film.copy(0, film.size(), out);
        end = own_end;
    }
}

} // namespace vsf
