#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A headless host that keeps the screen each time the program waits for a
// key with none typed ahead.
class RecordingHost : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    std::vector<std::vector<uint8_t>> screens;
    // Also called each time the program waits, with the machine.
    std::function<void(pc::Machine&)> at_wait;

    void present(pc::Machine& m) override {
        machine_ = &m;
        HeadlessHost::present(m);
    }
    void wait(uint64_t deadline_us, bool keys_waiting) override {
        if (machine_ && !keys_waiting) {
            auto cells = machine_->video.text_cells();
            screens.emplace_back(cells.begin(), cells.end());
        }
        if (machine_ && at_wait) at_wait(*machine_);
        HeadlessHost::wait(deadline_us, keys_waiting);
    }
    // Row y of a kept screen, its characters.
    std::string row(size_t screen, int y) const {
        std::string s;
        for (int x = 0; x < 80; ++x) s += char(screens.at(screen)[size_t((y * 80 + x) * 2)]);
        return s;
    }

  private:
    pc::Machine* machine_ = nullptr;
};

// A machine on a headless host with virtual time starting at midnight.
struct Rig {
    RecordingHost host;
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
