#include "tools/vsf/film_edit.h"

#include "tools/vsf/film_writer.h"

#include "player/core/film_format.h"

#include <algorithm>
#include <limits>

namespace vsf {

namespace {

using Records = std::vector<std::span<const uint8_t>>;

Records records_of(std::span<const uint8_t> film) {
    Records out;
    for (size_t p = 0; p + FILM_FRAMING <= film.size();) {
        const uint16_t length = film_read16(&film[p]);
        out.push_back(film.subspan(p + 2, length));
        p += length + FILM_FRAMING;
    }
    return out;
}

bool backward_only(std::span<const uint8_t> payload) {
    return payload[0] & REC_BACKWARD;
}

// A plain delay's units; 0 for a pause point.
std::optional<uint16_t> plain_delay(std::span<const uint8_t> payload) {
    if (payload[0] != REC_PLAIN_DELAY) return std::nullopt;
    return film_read16(&payload[1]);
}

PcScreen played_forward(const Records& recs, PcScreen s) {
    for (const auto& p : recs)
        if (!backward_only(p)) apply_record(s, p);
    return s;
}

PcScreen played_backward(const Records& recs, PcScreen s) {
    for (auto it = recs.rbegin(); it != recs.rend(); ++it)
        if (backward_only(*it)) apply_record(s, *it);
    return s;
}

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
    count = std::min(count, PcScreen::kCells - first);
    for (int i = 0; i < count; ++i) s.cells[size_t(first + i)] = {text ? text[i] : fill, attr};
}

void advance(int& col, int& row, int n) {
    col += n;
    row += col / PcScreen::kCols;
    col %= PcScreen::kCols;
}

} // namespace

void apply_record(PcScreen& s, std::span<const uint8_t> p) {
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

uint64_t film_units(std::span<const uint8_t> film) {
    uint64_t units = 0;
    for (const auto& p : records_of(film))
        if (auto d = plain_delay(p)) units += *d;
    return units;
}

std::vector<uint8_t> cut_film(std::span<const uint8_t> film, uint64_t from,
                              std::optional<uint64_t> to, std::string& why) {
    const Records recs = records_of(film);
    const uint64_t length = film_units(film);
    if (from > 0 && from >= length) {
        why = "the cut's start lies at or after the film's end";
        return {};
    }
    if (to && *to <= from) {
        why = "the cut's end does not lie after its start";
        return {};
    }
    // The last records stand after the last delay: a cut to the end keeps them.
    const uint64_t end = !to || *to >= length ? std::numeric_limits<uint64_t>::max() : *to;
    PcScreen at_from;
    std::vector<uint8_t> part;
    uint64_t t = 0;
    for (const auto& p : recs) {
        if (const auto d = plain_delay(p); d && *d > 0) {
            const uint64_t lo = std::max(t, from), hi = std::min(t + *d, end);
            if (hi > lo) append_delay(part, hi - lo);
            t += *d;
            continue;
        }
        if (t >= end) break;
        if (from == 0 || t > from)
            append(part, p);
        else if (!backward_only(p))
            apply_record(at_from, p);
    }
    if (from == 0) return part;
    std::vector<uint8_t> out;
    const Records kept = records_of(part);
    const PcScreen back = played_backward(kept, played_forward(kept, at_from));
    append_changes(out, PcScreen{}, at_from, Ways::Forward);
    append_changes(out, at_from, back, Ways::Backward);
    out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<uint8_t> join_films(const std::vector<std::span<const uint8_t>>& films) {
    std::vector<uint8_t> out;
    PcScreen end;
    for (size_t i = 0; i < films.size(); ++i) {
        const Records recs = records_of(films[i]);
        const PcScreen own_end = played_forward(recs, PcScreen{});
        if (i > 0) {
            append_changes(out, end, PcScreen{}, Ways::Forward);
            append_changes(out, end, played_backward(recs, own_end), Ways::Backward);
        }
        out.insert(out.end(), films[i].begin(), films[i].end());
        end = own_end;
    }
    return out;
}

} // namespace vsf
