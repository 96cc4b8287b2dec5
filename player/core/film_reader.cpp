/*
 * Walks a film's length-framed records in either direction through a two-half buffer. film_open
 * fills the buffer and leaves the position before the first record; film_step then hands over to
 * film_next or film_prev, which move the position by the length word in front of it or the trailer
 * behind it. When a record would reach over the buffer's edge, a slide copies one half, refills
 * the other and shifts position, block and valid together. A record newly stepped onto passes
 * check_trailer before its address is given out, and unsound framing ends in format_error_screen,
 * which does not return.
 */
#include "player/core/film_reader.h"

#include "pc/memory.h"
#include "player/core/con.h"
#include "player/core/film_format.h"
#include "player/core/player_exit.h"
#include "player/services/err_win.h"
#include "player/services/file.h"
#include "player/services/mem.h"
#include "player/windows/win.h"

#include <utility>

namespace player {

namespace {

constexpr size_t kBoxTextCapacity = 81;

uint16_t word_at(pc::Machine& m, const FilmReader& r, int p) {
    return m.mem.read16(r.buffer + uint16_t(p));
}

int buffer_size(const FilmReader& r) {
    return 2 * r.half;
}

// A record that fits one half, framing included, needs at most one slide to lie wholly in the
// buffer. With h = 8192 the longest L is 8188.
bool length_fits(const FilmReader& r, uint16_t length) {
    return length <= FILM_LENGTH_MAX && length + FILM_FRAMING <= r.half;
}

// Seek and read into the buffer at `dst`; a failed read ends the program in
// the error window.
int read_at(pc::Machine& m, FilmReader& r, uint32_t offset, pc::FarPtr dst, uint16_t count) {
    file_seek(m, r.handle, offset);
    const int32_t n = file_read(m, r.handle, dst, count);
    if (n < 0) {
        file_report(m, n, CHOICE_ABORT_EXIT);
        player_exit(m, 1);
    }
    return int(n);
}

void slide_forward(pc::Machine& m, FilmReader& r) {
    const int h = r.half;
    r.position = int16_t(r.position - h);
    r.block++;
    far_copy(m, r.buffer, r.buffer + uint16_t(h), size_t(h));
    // The lower half holds what the upper half held; when the film ended
    // inside it, so much is left and nothing more comes from the file.
    const int kept = r.valid - h;
    // The block number is already raised here, so with h = 8192 the first slide reads from file
    // offset 2 x 8192 = 16384.
    const int n =
        read_at(m, r, uint32_t(r.block + 1) * r.half, r.buffer + uint16_t(h), uint16_t(h));
    r.valid = int16_t(kept + n);
}

void slide_backward(pc::Machine& m, FilmReader& r) {
    if (r.block == 0) format_error_screen(m);
    const int h = r.half;
    r.position = int16_t(r.position + h);
    r.block--;
    far_copy(m, r.buffer + uint16_t(h), r.buffer, size_t(h));
    // Only a film that shrank while it plays comes back short here.
    if (read_at(m, r, uint32_t(r.block) * r.half, r.buffer, uint16_t(h)) != h)
        format_error_screen(m);
    // The old upper half falls out, so the count stops at 2h. With h = 8192, 5000 valid bytes
    // become 13192, but 12000 become 16384.
    r.valid = int16_t(r.valid > h ? 2 * h : r.valid + h);
}

bool film_next(pc::Machine& m, FilmReader& r, pc::FarPtr& record) {
    if (r.position >= r.valid) return false;
    if (r.position == -1)
        r.position = 0;
    else
        r.position = int16_t(r.position + word_at(m, r, r.position) + FILM_FRAMING);
    if (r.position >= r.valid) return false;
    if (r.position >= buffer_size(r) - 2) slide_forward(m, r);
    if (r.position + 2 > r.valid) format_error_screen(m);
    const uint16_t length = word_at(m, r, r.position);
    if (!length_fits(r, length)) format_error_screen(m);
    // A record that ends exactly at the buffer's edge slides too; otherwise the next position
    // would equal valid and pass for the film's end. With h = 8192, position 16000 and L = 380 end
    // at 16384, so the position becomes 7808.
    if (r.position + length + FILM_FRAMING >= buffer_size(r)) slide_forward(m, r);
    check_trailer(m, r, r.position);
    record = r.buffer + uint16_t(r.position);
    return true;
}

bool film_prev(pc::Machine& m, FilmReader& r, pc::FarPtr& record) {
    if (r.position == 0 && r.block == 0) r.position = -1;
    if (r.position == -1) return false;
    if (r.position <= 2) slide_backward(m, r);
    const uint16_t trailer = word_at(m, r, r.position - 2);
    if (!length_fits(r, trailer)) format_error_screen(m);
    r.position = int16_t(r.position - trailer - FILM_FRAMING);
    // After the slide above, the position is at least h and the record takes at most h, so this
    // second slide cannot follow the first in one step.
    if (r.position < 0) slide_backward(m, r);
    if (word_at(m, r, r.position) != trailer) format_error_screen(m);
    check_trailer(m, r, r.position);
    record = r.buffer + uint16_t(r.position);
    return true;
}

} // namespace

uint16_t film_open(pc::Machine& m, FilmReader& r, uint16_t half, const CountedString& name) {
    r = FilmReader{};
    r.half = half;
    const int16_t handle = file_open(m, name, 0);
    if (handle < 0) return file_result_code(m, handle);
    r.handle = handle;
    if (mem_alloc(m, uint16_t(2 * half), r.buffer) != 0) {
        err_win_show(m, mem_last_error(m), CountedString(FILE_INFO_MAX), CHOICE_ABORT_EXIT);
        player_exit(m, 1);
    }
    const int32_t n = file_read(m, handle, r.buffer, uint16_t(2 * half));
    if (n < 0) {
        const uint16_t code = file_result_code(m, n);
        file_close(m, handle);
        mem_free(m, r.buffer);
        r = FilmReader{};
        return code;
    }
    // The count must fit a signed 16-bit number, so half may be at most 16383. An empty film opens
    // too; its first step returns false.
    r.valid = int16_t(n);
    r.block = 0;
    r.position = -1;
    return 0;
}

bool film_step(pc::Machine& m, FilmReader& r, int step, pc::FarPtr& record) {
    switch (step) {
    case 1:
        return film_next(m, r, record);
    case -1:
        return film_prev(m, r, record);
    case 0:
        if (r.position < 0 || r.position >= r.valid) return false;
        record = r.buffer + uint16_t(r.position);
        return true;
    default:
        return false;
    }
}

// The order matters: the length word is known to lie in the valid bytes before it is read, and the
// length is bounded before it leads to the trailer.
void check_trailer(pc::Machine& m, const FilmReader& r, int16_t p) {
    if (p < 0 || p + 2 > r.valid) format_error_screen(m);
    const uint16_t length = word_at(m, r, p);
    if (!length_fits(r, length) || p + length + FILM_FRAMING > r.valid) format_error_screen(m);
    if (word_at(m, r, p + 2 + length) != length) format_error_screen(m);
    const auto payload = std::as_const(m.mem).span(r.buffer + uint16_t(p + 2), length);
    if (payload.size() != length ||
        film_check_payload(payload.data(), length, false) != FilmFault::None)
        format_error_screen(m);
}

void format_error_screen(pc::Machine& m) {
    win_rect rect;
    win_open_text(m, rect, -1, -1, CountedString(kBoxTextCapacity, "KINETAR  Editor"),
                  CountedString(kBoxTextCapacity, "Formatfehler in der Filmdatei"),
                  CountedString(kBoxTextCapacity, "Weiter mit beliebiger Taste ... "));
    key_read(m);
    win_close(m, rect);
    // player_exit leaves the screen as it is, so it is cleared here first.
    con_clear(m);
    con_goto(m, 0, 0);
    player_exit(m, 1);
}

} // namespace player
