#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "player/core/vsplay.h"
#include "tests/host/headless/script_keys.h"
#include "tests/support/screen_log.h"
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace film_test {

using Frame = test_support::Screen;

// A run of the player is cut off after ten minutes of its time.
constexpr uint64_t kTimeoutMs = 600000;

using headless_test::keys;

inline std::vector<uint8_t> film(std::string_view text) {
    vsf::MakeResult r = vsf::make_film(text);
    EXPECT_FALSE(r.error) << r.error->line << ": " << r.error->message;
    return r.film;
}

// A folder of its own for the films of one test, mounted as drive D:.
class FilmDir {
  public:
    FilmDir() {
        std::string t = testing::TempDir() + "vsplayXXXXXX";
        path_ = mkdtemp(t.data());
    }
    ~FilmDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

  private:
    std::string path_;
};

inline pc::MachineConfig config(const FilmDir& dir, std::vector<std::string> args) {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.args = std::move(args);
    cfg.drives['D'] = dir.path();
    return cfg;
}

// vsplay D:\FILM.VSF with `option`, the film given, keys typed as listed.
struct Play {
    FilmDir dir;
    test_support::ScreenLog host;
    int code = -1;

    Play(const std::vector<uint8_t>& bytes, const std::string& key_list = "",
         const std::string& option = "")
        : host(keys(key_list)) {
        host.set_timeout_ms(kTimeoutMs);
        dir.write("film.vsf", bytes);
        std::vector<std::string> args{"D:\\FILM"};
        if (!option.empty()) args.push_back(option);
        pc::Machine m(host, config(dir, args));
        code = m.run(vsplay_main);
    }
    const Frame& last() const { return host.shown.back(); }
    uint64_t end_ms() { return host.now_us() / 1000; }
};

} // namespace film_test

#include "tests/player/player_fixture.h"

namespace film_test {

// `body` as a program on the player's services, with the film as D:\FILM.VSF.
struct Program {
    FilmDir dir;
    test_support::ScreenLog host;
    int code = -1;

    Program(const std::vector<uint8_t>& bytes, const std::function<void(pc::Machine&)>& body,
            const std::string& key_list = "")
        : host(keys(key_list)) {
        host.set_timeout_ms(kTimeoutMs);
        dir.write("film.vsf", bytes);
        pc::Machine m(host, config(dir, {}));
        code = m.run([&](pc::Machine& m) {
            player::player_start_up(m);
            body(m);
        });
    }
    std::string film_path() const { return dir.path() + "/film.vsf"; }
};

inline const player::CountedString kFilmName(80, "D:\\FILM.VSF");

} // namespace film_test
