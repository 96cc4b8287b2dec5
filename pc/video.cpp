/*
 * Carries out the text services of the video BIOS on emulated memory: mode, cursors and page
 * number are kept in the BIOS data area and the cells in video memory, so a program that reads
 * either directly finds the current state. Services that change the screen call the machine's safe
 * point before touching it. Graphics modes are handed to the VGA. Two members stand outside the
 * emulated memory, taken_ and tty_image_, which together tell whether the screen still shows
 * nothing but teletype output; while it does, tty_char also passes the active page's characters to
 * the host.
 */
#include "pc/video.h"

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {
constexpr FarPtr at(uint16_t off) {
    return {map::kBiosDataSeg, off};
}
constexpr uint16_t kBlank = 0x0720;
constexpr uint8_t kBell = 0x07, kBackspace = 0x08, kLineFeed = 0x0A, kReturn = 0x0D;
} // namespace

// Uses apply_mode rather than set_mode, so no safe point runs during construction. apply_mode sets
// taken_, so it is cleared afterwards, and the page as it now stands becomes the first image to
// compare with.
Video::Video(Machine& m, Memory& mem, Vga& vga) : m_(m), mem_(mem), vga_(vga) {
    apply_mode(m_.config().mono ? 7 : 3);
    taken_ = false;
    remember_tty_image();
}

bool Video::is_mono() const {
    return (m_.equipment() & 0x30) == 0x30;
}

uint8_t Video::mode() const {
    return mem_.read8(at(bda::kVideoMode));
}

bool Video::is_text_mode() const {
    return mode() <= 3 || mode() == 7;
}

uint8_t Video::active_page() const {
    return mem_.read8(at(bda::kActivePage));
}

// Monochrome has a single page, so `page` is ignored there. On colour, page 3 with a page size of
// 1000h starts at offset 3000h.
FarPtr Video::text_page(uint8_t page) const {
    if (mode() == 7 || is_mono()) return {map::kMonoTextSeg, 0};
    return {map::kColourTextSeg, uint16_t(page * mem_.read16(at(bda::kPageSize)))};
}

std::span<const uint8_t> Video::text_cells() const {
    return {mem_.at(text_page(active_page())), size_t(kCols * kRows * 2)};
}

void Video::set_mode(uint8_t requested) {
    m_.safe_point();
    apply_mode(requested);
}

// Bit 7 of `requested` asks to keep video memory and the low seven bits are the mode: 83h is mode
// 3 without clearing.
void Video::apply_mode(uint8_t requested) {
    uint8_t mode = requested & 0x7F;
    bool keep_memory = requested & 0x80;
    bool text = mode <= 3 || mode == 7;
    if (!text) {
        // An unsupported mode leaves the BIOS data and taken_ as they were.
        if (!vga_.supports(mode)) return;
        mem_.write8(at(bda::kVideoMode), mode);
        vga_.set_mode(requested);
        taken_ = true;
        return;
    }
    mem_.write8(at(bda::kVideoMode), mode);
    mem_.write16(at(bda::kColumns), mode <= 1 ? 40 : 80);
    mem_.write16(at(bda::kPageSize), 0x1000);
    mem_.write16(at(bda::kPageStart), 0);
    for (int p = 0; p < 8; ++p) mem_.write16(at(uint16_t(bda::kCursorPos + 2 * p)), 0);
    bool mono = mode == 7;
    mem_.write8(at(bda::kCursorShape), mono ? 12 : 7);
    mem_.write8(at(bda::kCursorShape + 1), mono ? 11 : 6);
    mem_.write8(at(bda::kActivePage), 0);
    mem_.write16(at(bda::kCrtcPort), mono ? 0x3B4 : 0x3D4);
    mem_.write8(at(bda::kRows), kRows - 1);
    if (!keep_memory) {
        FarPtr base = mono ? FarPtr{map::kMonoTextSeg, 0} : FarPtr{map::kColourTextSeg, 0};
        // Colour clears eight pages of 4 KB, 16384 cells; monochrome clears its one page, 2048
        // cells.
        size_t cells = mono ? 0x1000 / 2 : 0x8000 / 2;
        uint8_t* cell = mem_.at(base);
        for (size_t i = 0; i < cells; ++i, cell += 2) {
            cell[0] = uint8_t(kBlank);
            cell[1] = uint8_t(kBlank >> 8);
        }
    }
    taken_ = true;
}

Video::ModeInfo Video::get_mode() const {
    return {mode(), uint8_t(mem_.read16(at(bda::kColumns))), active_page()};
}

void Video::set_cursor_shape(uint8_t start, uint8_t end) {
    m_.safe_point();
    mem_.write8(at(bda::kCursorShape), end & 0x1F);
    mem_.write8(at(bda::kCursorShape + 1), start & 0x3F);
    taken_ = true;
}

void Video::set_cursor(uint8_t page, uint8_t col, uint8_t row) {
    m_.safe_point();
    page &= 7;
    col = std::min<uint8_t>(col, kCols - 1);
    row = std::min<uint8_t>(row, kRows - 1);
    mem_.write8(at(uint16_t(bda::kCursorPos + 2 * page)), col);
    mem_.write8(at(uint16_t(bda::kCursorPos + 2 * page + 1)), row);
    taken_ = true;
}

CursorInfo Video::get_cursor(uint8_t page) const {
    page &= 7;
    CursorInfo c;
    c.col = mem_.read8(at(uint16_t(bda::kCursorPos + 2 * page)));
    c.row = mem_.read8(at(uint16_t(bda::kCursorPos + 2 * page + 1)));
    c.end = mem_.read8(at(bda::kCursorShape));
    c.start = mem_.read8(at(bda::kCursorShape + 1));
    return c;
}

void Video::set_active_page(uint8_t page) {
    m_.safe_point();
    // Refused before taken_ is set, so an ignored request does not end the line console.
    if (mode() == 7 || page > 7) return;
    mem_.write8(at(bda::kActivePage), page);
    mem_.write16(at(bda::kPageStart), uint16_t(page * mem_.read16(at(bda::kPageSize))));
    taken_ = true;
}

// A negative `attr` writes the character alone and keeps the cell's attribute.
void Video::put_cell(uint8_t page, uint8_t col, uint8_t row, uint8_t ch, int attr) {
    FarPtr cell = text_page(page) + uint16_t((row * kCols + col) * 2);
    mem_.write8(cell, ch);
    if (attr >= 0) mem_.write8(cell + 1, uint8_t(attr));
}

// Starts at the edge the text moves towards, so each source row is read before it is overwritten.
// Going up by 1 in rows 0 to 24, row 0 takes row 1 and so on; row 24 would take row 25, which is
// outside the window, and is blanked in `attr`.
void Video::scroll(uint8_t on_page, bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                   uint8_t bottom, uint8_t right) {
    if (!is_text_mode()) return;
    bottom = std::min<uint8_t>(bottom, kRows - 1);
    right = std::min<uint8_t>(right, kCols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // With `lines` equal to the height every source row falls outside the window, so all of it is
    // blanked.
    if (lines == 0 || lines > height) lines = uint8_t(height);
    FarPtr page = text_page(on_page);
    auto cell = [&](int row, int col) { return page + uint16_t((row * kCols + col) * 2); };
    int width = right - left + 1;
    for (int i = 0; i < height; ++i) {
        int dst = up ? top + i : bottom - i;
        int src = up ? dst + lines : dst - lines;
        bool from_screen = up ? src <= bottom : src >= top;
        for (int c = 0; c < width; ++c) {
            uint16_t v =
                from_screen ? mem_.read16(cell(src, left + c)) : uint16_t(attr << 8 | 0x20);
            mem_.write16(cell(dst, left + c), v);
        }
    }
}

void Video::scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right) {
    m_.safe_point();
    scroll(active_page(), true, lines, attr, top, left, bottom, right);
    taken_ = true;
}

void Video::scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) {
    m_.safe_point();
    scroll(active_page(), false, lines, attr, top, left, bottom, right);
    taken_ = true;
}

uint16_t Video::read_char_attr(uint8_t page) const {
    if (!is_text_mode()) return 0;
    CursorInfo c = get_cursor(page);
    return mem_.read16(text_page(page) + uint16_t((c.row * kCols + c.col) * 2));
}

void Video::write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count) {
    m_.safe_point();
    if (!is_text_mode()) return;
    CursorInfo c = get_cursor(page);
    int pos = c.row * kCols + c.col;
    // Runs on across row ends and stops at the last cell: from column 78 of row 24, position 1998,
    // at most two cells are written.
    for (int i = 0; i < count && pos + i < kCols * kRows; ++i)
        put_cell(page, uint8_t((pos + i) % kCols), uint8_t((pos + i) / kCols), ch, attr);
    taken_ = true;
}

void Video::write_char(uint8_t page, uint8_t ch, uint16_t count) {
    m_.safe_point();
    if (!is_text_mode()) return;
    CursorInfo c = get_cursor(page);
    int pos = c.row * kCols + c.col;
    for (int i = 0; i < count && pos + i < kCols * kRows; ++i)
        put_cell(page, uint8_t((pos + i) % kCols), uint8_t((pos + i) / kCols), ch, -1);
    taken_ = true;
}

void Video::tty_char(uint8_t page, uint8_t ch, int attr) {
    page &= 7;
    CursorInfo c = get_cursor(page);
    int col = c.col, row = c.row;
    // Decided before anything is written, since the character's own change to video memory could
    // make screen_taken() true.
    bool line_console = page == active_page() && !screen_taken();
    if (line_console) {
        uint8_t shown = attr >= 0
                            ? uint8_t(attr)
                            : mem_.read8(text_page(page) + uint16_t((row * kCols + col) * 2 + 1));
        m_.host().line_output(ch, shown);
    }
    switch (ch) {
    case kBell:
        if (!line_console) {
            m_.host().speaker(896);
            m_.host().speaker(0);
        }
        break;
    case kBackspace:
        if (col > 0) --col;
        break;
    case kReturn:
        col = 0;
        break;
    case kLineFeed:
        ++row;
        break;
    default:
        if (is_text_mode()) put_cell(page, uint8_t(col), uint8_t(row), ch, attr);
        if (++col >= kCols) {
            col = 0;
            ++row;
        }
    }
    if (row >= kRows) {
        // The new bottom row takes its attribute from the old one, at the column where the cursor
        // now stands: column 0 after a character in column 79. It has to be read before the scroll
        // overwrites that row.
        uint8_t fill = mem_.read8(text_page(page) + uint16_t(((kRows - 1) * kCols + col) * 2 + 1));
        scroll(page, true, 1, fill, 0, 0, kRows - 1, kCols - 1);
        row = kRows - 1;
    }
    mem_.write8(at(uint16_t(bda::kCursorPos + 2 * page)), uint8_t(col));
    mem_.write8(at(uint16_t(bda::kCursorPos + 2 * page + 1)), uint8_t(row));
    // Takes the teletype's own change into the image; otherwise the next screen_taken() would
    // count it as a foreign write.
    if (line_console) remember_tty_image();
}

void Video::teletype(uint8_t ch) {
    m_.safe_point();
    tty_char(active_page(), ch, -1);
}

void Video::write_string(uint8_t page, uint8_t attr, std::span<const uint8_t> text) {
    m_.safe_point();
    for (uint8_t ch : text) tty_char(page, ch, attr);
}

void Video::remember_tty_image() {
    auto cells = text_cells();
    tty_image_.assign(cells.begin(), cells.end());
}

// taken_ records the BIOS services; the comparison finds direct writes into video memory, which
// pass through no method here. Only the constructor clears taken_, so once a service has set it
// the answer stays true.
bool Video::screen_taken() const {
    if (taken_) return true;
    auto cells = text_cells();
    return !std::equal(cells.begin(), cells.end(), tty_image_.begin(), tty_image_.end());
}

} // namespace pc
