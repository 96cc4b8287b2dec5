#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "player/core/vsplay.h"
#include "tests/host/headless/script_keys.h"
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

using Cell = host::HeadlessHost::Cell;

// The screen as the host was shown it at one instant.
struct Frame {
    uint64_t ms;
    std::vector<Cell> cells;
    pc::CursorInfo cursor;

    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < 80; x++) s += char(cells[size_t(y * 80 + x)].ch);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    Cell at(int x, int y) const { return cells[size_t(y * 80 + x)]; }
    bool blank() const {
        for (const Cell& c : cells)
            if (c.ch != ' ' || c.attr != 0x07) return false;
        return true;
    }
};

// A headless host that keeps every screen it is shown that differs from the
// one before, with its time.
class FilmHost : public host::HeadlessHost {
  public:
    explicit FilmHost(std::vector<host::ScriptKey> keys = {}) : HeadlessHost(std::move(keys)) {
        set_timeout_ms(600000);
    }

    std::vector<Frame> frames;

    void present(pc::Machine& m) override {
        HeadlessHost::present(m);
        if (!m.video.is_text_mode()) return;
        Frame f{now_us() / 1000, cells(), cursor()};
        if (frames.empty() || f.cells != frames.back().cells ||
            f.cursor.col != frames.back().cursor.col || f.cursor.row != frames.back().cursor.row ||
            f.cursor.start != frames.back().cursor.start ||
            f.cursor.end != frames.back().cursor.end)
            frames.push_back(std::move(f));
    }

    // The screen as it stood at `ms`.
    const Frame& at(uint64_t ms) const {
        const Frame* last = &frames.front();
        for (const Frame& f : frames)
            if (f.ms <= ms) last = &f;
        return *last;
    }
    // The first screen whose row y holds `text` at column x, or null.
    const Frame* first_with(int x, int y, const std::string& text) const {
        for (const Frame& f : frames)
            if (f.row(y).substr(std::min<size_t>(size_t(x), f.row(y).size()), text.size()) == text)
                return &f;
        return nullptr;
    }
};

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
    FilmHost host;
    int code = -1;

    Play(const std::vector<uint8_t>& bytes, const std::string& key_list = "",
         const std::string& option = "")
        : host(keys(key_list)) {
        dir.write("film.vsf", bytes);
        std::vector<std::string> args{"D:\\FILM"};
        if (!option.empty()) args.push_back(option);
        pc::Machine m(host, config(dir, args));
        code = m.run(vsplay_main);
    }
    const Frame& last() const { return host.frames.back(); }
    uint64_t end_ms() { return host.now_us() / 1000; }
};

} // namespace film_test

#include "tests/player/player_fixture.h"

namespace film_test {

// `body` as a program on the player's services, with the film as D:\FILM.VSF.
struct Program {
    FilmDir dir;
    FilmHost host;
    int code = -1;

    Program(const std::vector<uint8_t>& bytes, const std::function<void(pc::Machine&)>& body,
            const std::string& key_list = "")
        : host(keys(key_list)) {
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
