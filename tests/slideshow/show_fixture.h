/*
 * Gives the slideshow tests a folder of their own, small PCX files to put there and an emulated PC
 * to run on. ShowFolder changes into the folder before a test and returns and deletes it
 * afterwards. Tests write their files first or later, call machine() for a new PC with its keys,
 * arguments and clock, and then look at m and at the recording in host. Both are replaced by each
 * call of machine(), so references to the old ones must not be kept.
 */
#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "slideshow/pcx_header.h"
#include "tests/support/screen_log.h"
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

// A 320x200 256-colour picture filled with colour n, under a grey ramp
// palette.
inline std::vector<uint8_t> solid_picture(uint8_t n) {
    pcx::Palette256 pal{};
    // Three bytes make an entry, so i / 3 gives entry 4 the grey 4, 4, 4.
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
    // 16 colours take four planes of one bit, 256 colours one plane of eight.
    h.planes = bits == 1 ? 4 : 1;
    auto bytes = slideshow::pcx_header_bytes(h);
    return {bytes.begin(), bytes.end()};
}

// Each test in its own folder, which is the PC's current directory.
class ShowFolder : public ::testing::Test {
  protected:
    fs::path dir, old_cwd;
    std::unique_ptr<test_support::ScreenLog> host;
    std::unique_ptr<pc::Machine> m;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps test runs at the same time apart; a folder left from an earlier
        // run is removed first.
        dir = fs::temp_directory_path() / (std::string("slideshow_") + info->test_suite_name() +
                                           "_" + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        old_cwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        // m was built on *host, so it has to go first. The old directory is restored before the
        // folder is deleted, or the process would be left in a directory that is gone.
        m.reset();
        host.reset();
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete for the next reader. Binary mode keeps CR LF and 1Ah as they are.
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
        // The old machine goes before its host is replaced.
        m.reset();
        host = std::make_unique<test_support::ScreenLog>(std::move(keys));
        host->set_timeout_ms(10 * 60 * 1000);
        pc::MachineConfig cfg;
        cfg.args = std::move(args);
        cfg.start_ticks = start_ticks;
        m = std::make_unique<pc::Machine>(*host, cfg);
        return *m;
    }
};

// Without a time of its own, unlike key_at, which gives one in milliseconds.
inline host::ScriptKey key(uint16_t word) {
    return {host::ScriptKey::Kind::Word, word, {}};
}
inline host::ScriptKey key_at(uint16_t word, uint64_t ms) {
    return {host::ScriptKey::Kind::Word, word, ms};
}

} // namespace slideshow_test
