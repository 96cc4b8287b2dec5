// The three programs run one after the other on one machine, as DOS runs
// them from a batch file, and on a machine reset between runs: each run
// must look exactly like the same program on a machine switched on for it.
#include "host/headless/headless_host.h"
#include "keyprompt/waehle.h"
#include "pc/machine.h"
#include "player/core/vsplay.h"
#include "slideshow/diaschau.h"
#include "tests/support/screen_log.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::ScreenLog;

// What one run leaves to see.
struct Outcome {
    int code = -1;
    std::vector<test_support::Screen> screens;
    std::vector<host::HeadlessHost::Beep> beeps; // times from the run's start
    std::array<pc::FarPtr, 256> vectors{};
    uint16_t free_paragraphs = 0;
    size_t keys_left = 0;
};

// Where two outcomes part, for the failure message.
std::string difference(const Outcome& a, const Outcome& b) {
    if (a.code != b.code)
        return "exit code " + std::to_string(a.code) + " / " + std::to_string(b.code);
    if (a.screens.size() != b.screens.size())
        return std::to_string(a.screens.size()) + " / " + std::to_string(b.screens.size()) +
               " screens";
    for (size_t i = 0; i < a.screens.size(); ++i)
        if (!a.screens[i].same(b.screens[i])) return "screen " + std::to_string(i);
    // Microseconds are cut from the tick times, which lie differently on
    // the clock of a run that starts later.
    auto near = [](uint64_t x, uint64_t y) { return x + 2 >= y && y + 2 >= x; };
    if (a.beeps.size() != b.beeps.size()) return "beep count";
    for (size_t i = 0; i < a.beeps.size(); ++i)
        if (a.beeps[i].hz != b.beeps[i].hz || !near(a.beeps[i].start_us, b.beeps[i].start_us) ||
            !near(a.beeps[i].length_us, b.beeps[i].length_us))
            return "beep " + std::to_string(i);
    for (int n = 0; n < 256; ++n)
        if (a.vectors[size_t(n)] != b.vectors[size_t(n)]) return "INT " + std::to_string(n);
    if (a.free_paragraphs != b.free_paragraphs) return "free memory";
    if (a.keys_left != b.keys_left) return "keys left";
    return {};
}

// A character or BIOS key word, typed when the program waits with no key
// typed ahead, or at a time from the start of the run.
struct Key {
    Key(uint16_t k, std::optional<uint64_t> at = {}) : key(k), at_ms(at) {}
    uint16_t key;
    std::optional<uint64_t> at_ms;
};

struct Program {
    const char* name;
    void (*main)(pc::Machine&);
    std::vector<std::string> args;
    std::vector<Key> keys;
};

// The drive D: the programs find their files on.
struct Files {
    fs::path dir = fs::temp_directory_path() / ("program_runs_" + std::to_string(::getpid()));
    Files() {
        fs::create_directories(dir);
        std::ifstream in(DEMO_FILM_TEXT);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        vsf::MakeResult film = vsf::make_film(text);
        EXPECT_FALSE(film.error);
        write("DEMO.VSF", film.film);
        pcx::Palette256 pal{};
        for (int i = 0; i < 768; ++i) pal[size_t(i)] = uint8_t(i / 3);
        write("EINS.PCX", pcx::write_256(pcx::Image(320, 200, 40), pal));
        write("ZWEI.PCX", pcx::write_256(pcx::Image(320, 200, 90), pal));
        std::ofstream(dir / "SHOW.TXT", std::ios::binary)
            << "D:\\EINS.PCX 2\r\nD:\\FEHLT.PCX\r\nD:\\ZWEI.PCX 1.5\r\n";
    }
    ~Files() { fs::remove_all(dir); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    pc::MachineConfig config() const {
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        cfg.drives['D'] = dir.string();
        return cfg;
    }
};

const std::vector<Program>& programs() {
    static const std::vector<Program> all = {
        {"film", vsplay_main, {"D:\\DEMO", "-S3"}, {{' ', 30'000}}},
        {"film stopped", vsplay_main, {"D:\\DEMO"}, {' ', '+', ' ', '-', pc::keys::kEsc}},
        {"missing film", vsplay_main, {"D:\\NIX"}, {'w', 'a'}},
        {"film usage", vsplay_main, {}, {}},
        {"show", diaschau_main, {"D:\\SHOW.TXT"}, {pc::keys::kEnter, pc::keys::kRight}},
        {"show stopped",
         diaschau_main,
         {"D:\\SHOW.TXT"},
         {pc::keys::kSpace, pc::keys::kSpace, pc::keys::kHome, pc::keys::kEsc}},
        {"prompt", waehle_main, {"XYZ"}, {'q', 'y'}},
        {"prompt help", waehle_main, {}, {}},
    };
    return all;
}

const Program& program(const std::string& name) {
    for (const Program& p : programs())
        if (name == p.name) return p;
    throw std::runtime_error(name);
}

// Runs p on m as DOS would start it there, with its command line and keys.
// As on a machine switched on for it, the run starts on a timer tick and on
// a cleared text screen (a batch file's CLS).
Outcome run(pc::Machine& m, ScreenLog& host, const Program& p) {
    host.wait(m.next_tick_us(), true);
    m.safe_point();
    m.video.set_mode(m.config().mono ? 7 : 3);
    const uint64_t start = host.now_us();
    std::vector<host::ScriptKey> keys;
    for (const Key& k : p.keys) {
        const uint16_t word = k.key > 0xFF ? k.key : pc::keys::for_char(uint8_t(k.key));
        std::optional<uint64_t> at;
        if (k.at_ms) at = start / 1000 + *k.at_ms;
        keys.push_back({host::ScriptKey::Kind::Word, word, at});
    }
    host.add_keys(keys);
    host.set_timeout_ms(start / 1000 + 600'000);
    m.dos.set_command_line(p.args);
    host.shown.clear();
    const size_t beeps_before = host.beeps().size();

    Outcome o;
    o.code = m.run(p.main);
    o.screens = host.shown;
    for (size_t i = beeps_before; i < host.beeps().size(); ++i) {
        host::HeadlessHost::Beep b = host.beeps()[i];
        b.start_us -= start;
        o.beeps.push_back(b);
    }
    o.vectors = m.vectors.snapshot();
    o.free_paragraphs = m.dos_memory.largest_free();
    o.keys_left = host.keys_left();
    return o;
}

Outcome on_fresh_machine(const Files& files, const Program& p) {
    ScreenLog host;
    pc::Machine m(host, files.config());
    return run(m, host, p);
}

class ProgramRuns : public ::testing::Test {
  protected:
    Files files;
};

TEST_F(ProgramRuns, EachProgramRunsAgainAndAgainOnOneMachine) {
    for (const Program& p : programs()) {
        const Outcome fresh = on_fresh_machine(files, p);
        ASSERT_FALSE(fresh.screens.empty()) << p.name;
        EXPECT_EQ(fresh.keys_left, 0u) << p.name << ": every key was read";
        EXPECT_NE(fresh.code, host::HeadlessHost::kTimeoutCode) << p.name;
        ScreenLog host;
        pc::Machine m(host, files.config());
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(difference(run(m, host, p), fresh), "") << p.name << ", run " << n;
    }
}

TEST_F(ProgramRuns, AMachineResetRunsAProgramAsANewMachine) {
    for (const Program& p : programs()) {
        const Outcome fresh = on_fresh_machine(files, p);
        ScreenLog host;
        pc::Machine m(host, files.config());
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(difference(run(m, host, p), fresh), "") << p.name << ", run " << n;
            m.reset(files.config());
        }
    }
}

TEST_F(ProgramRuns, ProgramsOfABatchDoNotSeeEachOthersState) {
    const std::vector<std::string> batch = {"prompt",       "film stopped", "show",
                                            "missing film", "film",         "show stopped",
                                            "film usage",   "prompt help",  "film stopped"};
    ScreenLog host;
    pc::Machine m(host, files.config());
    for (const std::string& name : batch)
        EXPECT_EQ(difference(run(m, host, program(name)), on_fresh_machine(files, program(name))),
                  "")
            << name;

    // And the other way round after a reset.
    m.reset(files.config());
    for (auto it = batch.rbegin(); it != batch.rend(); ++it)
        EXPECT_EQ(difference(run(m, host, program(*it)), on_fresh_machine(files, program(*it))), "")
            << *it;
}

} // namespace
