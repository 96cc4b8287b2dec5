#pragma once
#include "host/headless/headless_host.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "player/core/con.h"
#include "player/core/player_exit.h"
#include "player/core/vsplay.h"
#include "player/services/err_win.h"
#include "player/services/mem.h"
#include "player/services/task.h"
#include "player/windows/win.h"
#include "tests/host/headless/script_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Cell {
    uint8_t ch, attr;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    std::vector<Cell> cells;
    int cursor_x = 0, cursor_y = 0;
    uint8_t shape_start = 0, shape_end = 0;

    Cell at(int x, int y) const { return cells[size_t(y * 80 + x)]; }
    // The characters of row y from column x, n of them.
    std::string text(int x, int y, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(at(x + i, y).ch);
        return s;
    }
    bool same_cells(const Screen& o) const { return cells == o.cells; }
};

inline Screen screen_of(pc::Machine& m) {
    Screen s;
    const uint8_t* bytes = m.mem.at(m.video.text_page(0));
    s.cells.resize(2000);
    for (size_t i = 0; i < 2000; ++i) s.cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
    // Straight from the BIOS data area: a BIOS call would be a safe point,
    // and this also runs inside one.
    pc::FarPtr bda{pc::map::kBiosDataSeg, 0};
    s.cursor_x = m.mem.read8(bda + pc::bda::kCursorPos);
    s.cursor_y = m.mem.read8(bda + uint16_t(pc::bda::kCursorPos + 1));
    s.shape_end = m.mem.read8(bda + pc::bda::kCursorShape);
    s.shape_start = m.mem.read8(bda + uint16_t(pc::bda::kCursorShape + 1));
    return s;
}

// Every cell different from its neighbours, so that a cell put back in the
// wrong place shows.
inline void fill_pattern(pc::Machine& m) {
    pc::FarPtr page = m.video.text_page(0);
    for (int i = 0; i < 2000; ++i) {
        m.mem.write8(page + uint16_t(2 * i), uint8_t('!' + i % 90));
        m.mem.write8(page + uint16_t(2 * i + 1), uint8_t(1 + i % 127));
    }
    m.video.set_cursor(0, 7, 21);
    m.video.set_cursor_shape(2, 5);
}

// Takes what is left of DOS memory but `paragraphs_left`.
inline void use_up_memory(pc::Machine& m, uint16_t paragraphs_left = 0) {
    uint16_t largest = m.dos_memory.largest_free();
    if (largest > paragraphs_left) {
        uint16_t take = paragraphs_left ? uint16_t(largest - paragraphs_left - 1) : largest;
        ASSERT_TRUE(m.dos.allocate(take).ok);
    }
}

// A host that also shows the tests the screen: each time the program waits
// with no key typed ahead, and at every safe point through a probe.
class ProbeHost : public host::HeadlessHost {
  public:
    explicit ProbeHost(const std::string& key_list = "")
        : HeadlessHost(headless_test::keys(key_list)) {
        set_timeout_ms(600000);
    }

    pc::Machine* machine = nullptr;
    std::vector<Screen> waits;
    std::function<void(pc::Machine&)> probe;

    void wait(uint64_t deadline_us, bool keys_waiting) override {
        if (machine && !keys_waiting) waits.push_back(screen_of(*machine));
        HeadlessHost::wait(deadline_us, keys_waiting);
    }
    void poll(pc::KeySink& sink) override {
        if (machine && probe) probe(*machine);
        HeadlessHost::poll(sink);
    }
};

// A machine with the player's services up, as the player's start-up brings
// them up.
struct PlayerRig {
    ProbeHost host;
    pc::Machine m;

    explicit PlayerRig(const std::string& key_list = "", pc::MachineConfig cfg = config())
        : host(key_list), m(host, std::move(cfg)) {
        host.machine = &m;
    }

    static pc::MachineConfig config() {
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        return cfg;
    }

    // Runs body as the player would, from its start-up to player_exit(0),
    // and checks that the vectors are given back.
    int run(const std::function<void(pc::Machine&)>& body) {
        auto before = m.vectors.snapshot();
        int code = m.run([&](pc::Machine& mm) {
            player::player_start_up(mm);
            body(mm);
            player::player_exit(mm, 0);
        });
        auto after = m.vectors.snapshot();
        for (int n : {0x1C, 0x24, 0x6F})
            EXPECT_TRUE(before[n] == after[n]) << "INT " << std::hex << n << "h";
        return code;
    }
};

// A machine with the screen services up and a patterned screen, for the
// window units; `before` is the screen they must give back.
class ScreenTest : public ::testing::Test {
  protected:
    host::HeadlessHost host;
    pc::Machine m{host, PlayerRig::config()};
    Screen before;

    void SetUp() override {
        player::task_register(m);
        fill_pattern(m);
        before = screen_of(m);
    }
    void TearDown() override { player::task_unregister(m); }

    // Every cell and the cursor as before; the cursor shape never changes.
    void expect_restored() {
        Screen now = screen_of(m);
        EXPECT_TRUE(now.same_cells(before));
        EXPECT_EQ(now.cursor_x, before.cursor_x);
        EXPECT_EQ(now.cursor_y, before.cursor_y);
        EXPECT_EQ(now.shape_start, before.shape_start);
        EXPECT_EQ(now.shape_end, before.shape_end);
    }
};
