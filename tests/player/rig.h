/*
 * Runs a machine on a headless host and reads its text screen straight from video memory, so tests
 * can check characters, attributes and cursor without calling the program under test. Virtual time
 * starts at midnight because config sets the start tick to zero.
 */
#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "tests/support/screen_log.h"

#include <cstdint>
#include <string>
#include <vector>

// A machine on a headless host with virtual time starting at midnight.
struct Rig {
    // Must stay declared before m: members are built in declaration order, and m is given this
    // host.
    test_support::ScreenLog host;
    pc::Machine m;

    static pc::MachineConfig config(bool mono = false) {
        pc::MachineConfig cfg;
        cfg.mono = mono;
        cfg.start_ticks = 0;
        return cfg;
    }

    Rig() : Rig(config()) {}
    explicit Rig(pc::MachineConfig cfg, std::vector<host::ScriptKey> keys = {})
        : host(std::move(keys)), m(host, std::move(cfg)) {}

    // Colour pages lie 0x1000 bytes apart; in mono the page number is ignored.
    pc::FarPtr page(int n = 0) const {
        return m.config().mono ? pc::FarPtr{0xB000, 0} : pc::FarPtr{0xB800, uint16_t(n * 0x1000)};
    }
    uint16_t cell(int x, int y, int page_no = 0) const {
        return m.mem.read16(page(page_no) + uint16_t((y * 80 + x) * 2));
    }
    uint8_t ch(int x, int y) const { return uint8_t(cell(x, y)); }
    uint8_t attr(int x, int y) const { return uint8_t(cell(x, y) >> 8); }
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < 80; ++x) s += char(ch(x, y));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Every cell different, so that a misplaced write shows.
    void pattern() {
        // Characters repeat after 90 cells and attributes after 127, so a pair recurs only after
        // 11430, well past the 2000 cells.
        for (int i = 0; i < 2000; ++i)
            m.mem.write16(page() + uint16_t(i * 2), uint16_t((1 + i % 127) << 8 | ('!' + i % 90)));
    }
    pc::CursorInfo cursor() const { return m.video.get_cursor(0); }
};

inline std::vector<host::ScriptKey> typed(const std::vector<uint16_t>& words) {
    std::vector<host::ScriptKey> keys;
    for (uint16_t w : words) keys.push_back({host::ScriptKey::Kind::Word, w, std::nullopt});
    return keys;
}
