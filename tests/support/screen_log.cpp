/*
 * Records what a program put on the screen so that tests can look at it afterwards. Each present()
 * takes a snapshot and adds it to shown only when it differs from the last one kept, while wait()
 * adds text screens to waited. The lookups read shown, from single rows up to the short
 * descriptions that described() builds and pictures() filters. A present() has to come first: it
 * supplies the machine without which wait() records nothing.
 */
#include "tests/support/screen_log.h"

#include "pc/memory.h"

#include <algorithm>

namespace test_support {

Screen Screen::of(pc::Machine& m, uint64_t ms) {
    Screen s;
    s.ms = ms;
    s.mode = m.video.mode();
    s.text = m.video.is_text_mode();
    if (s.text) {
        const auto raw = m.video.text_cells();
        for (size_t i = 0; i + 1 < raw.size(); i += 2) s.cells.push_back({raw[i], raw[i + 1]});
        s.cursor = m.video.get_cursor(0);
        return s;
    }
    const uint8_t* a000 = m.mem.at(pc::FarPtr{pc::map::kGraphicsSeg, 0});
    // 320x200 pixels of one byte each make 64,000. The DAC colours follow them, so a palette
    // change alone counts as a new screen.
    s.graphics.assign(a000, a000 + 64000);
    for (int i = 0; i < 256; ++i)
        for (uint8_t c : m.vga.dac(uint8_t(i))) s.graphics.push_back(c);
    return s;
}

bool Screen::same(const Screen& o) const {
    // ms is left out, so a picture that stays up is kept once, with the time it first appeared.
    return mode == o.mode && text == o.text && cells == o.cells && cursor.col == o.cursor.col &&
           cursor.row == o.cursor.row && cursor.start == o.cursor.start &&
           cursor.end == o.cursor.end && graphics == o.graphics;
}

std::string Screen::row(int y) const {
    std::string s;
    for (int x = 0; x < 80; ++x) s += char(at(x, y).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool Screen::blank() const {
    return std::all_of(cells.begin(), cells.end(),
                       [](const Cell& c) { return c.ch == ' ' && c.attr == 0x07; });
}

std::string Screen::describe() const {
    if (text) {
        for (int y = 0; y < 25; ++y)
            if (!row(y).empty()) return "T:" + row(y);
        return "T:";
    }
    if (mode == 0x13) return "P" + std::to_string(graphics[0]);
    return "G" + std::to_string(mode);
}

void ScreenLog::present(pc::Machine& m) {
    machine_ = &m;
    HeadlessHost::present(m);
    Screen s = Screen::of(m, now_us() / 1000);
    if (shown.empty() || !s.same(shown.back())) shown.push_back(std::move(s));
}

void ScreenLog::wait(uint64_t deadline_us, bool keys_waiting) {
    if (machine_ && !keys_waiting && machine_->video.is_text_mode())
        waited.push_back(Screen::of(*machine_, now_us() / 1000));
    if (machine_ && at_wait) at_wait(*machine_);
    HeadlessHost::wait(deadline_us, keys_waiting);
}

const Screen& ScreenLog::at(uint64_t ms) const {
    // A time before the first screen gives the first one. shown must not be empty.
    const Screen* last = &shown.front();
    for (const Screen& s : shown)
        if (s.ms <= ms) last = &s;
    return *last;
}

const Screen* ScreenLog::first_with(int x, int y, const std::string& text) const {
    for (const Screen& s : shown) {
        if (!s.text) continue;
        const std::string r = s.row(y);
        // The start is clamped because substr throws when it lies past the end, and row() has cut
        // the trailing spaces.
        if (r.substr(std::min(size_t(x), r.size()), text.size()) == text) return &s;
    }
    return nullptr;
}

std::vector<ScreenLog::Described> ScreenLog::described() const {
    std::vector<Described> out;
    for (const Screen& s : shown) {
        std::string d = s.describe();
        // Screens that differ only in, say, the cursor have equal descriptions and merge here.
        if (out.empty() || out.back().what != d) out.push_back({s.ms, std::move(d)});
    }
    return out;
}

std::vector<std::string> ScreenLog::pictures() const {
    std::vector<std::string> out;
    for (const Described& d : described())
        if (d.what[0] == 'P') out.push_back(d.what);
    return out;
}

} // namespace test_support
