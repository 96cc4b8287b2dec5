#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "slideshow/pcx_header.h"
#include "tools/pcx/pcx_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace slideshow_test {

namespace fs = std::filesystem;

// Remembers what the screen showed each time the program waited, whenever
// it changed: "P<n>" for a 320x200 picture whose first pixel is n,
// "G<mode>" for other graphics, "T:<first text line>" for text mode.
class RecordingHost : public host::HeadlessHost {
  public:
    using host::HeadlessHost::HeadlessHost;

    struct Shown {
        uint64_t ms;
        std::string what;
    };
    std::vector<Shown> shown;

    void present(pc::Machine& m) override {
        host::HeadlessHost::present(m);
        std::string what = describe(m);
        if (shown.empty() || shown.back().what != what) shown.push_back({now_us() / 1000, what});
    }

    static std::string describe(pc::Machine& m) {
        if (m.video.is_text_mode()) {
            auto cells = m.video.text_cells();
            for (int row = 0; row < pc::Video::kRows; ++row) {
                std::string line;
                for (int col = 0; col < pc::Video::kCols; ++col)
                    line += char(cells[size_t(row * pc::Video::kCols + col) * 2]);
                line.erase(line.find_last_not_of(' ') + 1);
                if (!line.empty()) return "T:" + line;
            }
            return "T:";
        }
        if (m.video.mode() == 0x13) return "P" + std::to_string(m.mem.read8(pc::FarPtr{0xA000, 0}));
        return "G" + std::to_string(m.video.mode());
    }

    // Only the pictures, in order.
    std::vector<std::string> pictures() const {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.what[0] == 'P') out.push_back(s.what);
        return out;
    }
};

// A 320x200 256-colour picture filled with colour n, under a grey ramp
// palette.
inline std::vector<uint8_t> solid_picture(uint8_t n) {
    pcx::Palette256 pal{};
    for (int i = 0; i < 768; ++i) pal[size_t(i)] = uint8_t(i / 3);
    return pcx::write_256(pcx::Image(320, 200, n), pal);
}

// The 128 bytes of a run-length coded PCX header of the given kind, the
// fields not named zero.
inline std::vector<uint8_t> pcx_header_only(uint8_t bits, uint16_t xmax, uint16_t ymax) {
    slideshow::PcxHeader h;
    h.manufacturer = slideshow::kPcxManufacturer;
    h.version = 5;
    h.encoding = 1;
    h.bits_per_pixel = bits;
    h.xmax = xmax;
    h.ymax = ymax;
    h.planes = bits == 1 ? 4 : 1;
    auto bytes = slideshow::pcx_header_bytes(h);
    return {bytes.begin(), bytes.end()};
}

// Each test in its own folder, which is the PC's current directory.
class ShowFolder : public ::testing::Test {
  protected:
    fs::path dir, old_cwd;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<pc::Machine> m;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("slideshow_") + info->test_suite_name() +
                                           "_" + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        old_cwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        m.reset();
        host.reset();
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void write(const std::string& name, const std::string& text) {
        write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // A machine on a fresh recording host, its clock `start_ticks` after
    // midnight.
    pc::Machine& machine(std::vector<host::ScriptKey> keys = {}, std::vector<std::string> args = {},
                         uint32_t start_ticks = 0) {
        m.reset();
        host = std::make_unique<RecordingHost>(std::move(keys));
        host->set_timeout_ms(10 * 60 * 1000);
        pc::MachineConfig cfg;
        cfg.args = std::move(args);
        cfg.start_ticks = start_ticks;
        m = std::make_unique<pc::Machine>(*host, cfg);
        return *m;
    }
};

inline host::ScriptKey key(uint16_t word) {
    return {host::ScriptKey::Kind::Word, word, {}};
}
inline host::ScriptKey key_at(uint16_t word, uint64_t ms) {
    return {host::ScriptKey::Kind::Word, word, ms};
}

} // namespace slideshow_test
