#pragma once
#include "batch/stapel.h"
#include "host/headless/headless_host.h"
#include "host/headless/key_list.h"
#include "pc/devices.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// A folder of batch files mounted as D: (the current drive), the
// interpreter started on it headless, and what the screen shows at the end.
struct BatchRig {
    std::filesystem::path dir;
    std::map<std::string, std::string> files; // name -> content, written at run()
    std::string keys;                         // a pcrun key list
    std::vector<std::pair<std::string, pc::ProgramEntry>> programs;
    uint64_t timeout_ms = 60'000;

    struct Result {
        int code;
        std::vector<std::string> screen; // without trailing blanks and empty lines
    };

    BatchRig() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            std::filesystem::temp_directory_path() / ("batch_" + std::to_string(getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~BatchRig() { std::filesystem::remove_all(dir); }

    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Result run(std::vector<std::string> args, void (*prepare)(pc::Machine&) = nullptr) {
        for (const auto& [name, text] : files) {
            std::filesystem::create_directories((dir / name).parent_path());
            std::ofstream(dir / name, std::ios::binary) << text;
        }
        auto k = host::parse_key_list(keys);
        EXPECT_TRUE(k.ok) << k.error;
        host::HeadlessHost h(k.keys);
        h.set_timeout_ms(timeout_ms);
        pc::MachineConfig cfg;
        cfg.start_ticks = 0;
        cfg.drives['D'] = dir.string();
        cfg.args = std::move(args);
        pc::Machine m(h, cfg);
        m.dos.set_current_disk(3);
        for (const auto& [name, entry] : programs) m.program_table.add(name, entry);
        m.program_table.add("STAPEL", stapel_main);
        if (prepare) prepare(m);
        Result r{m.run(stapel_main), {}};
        for (std::string line : h.text()) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            r.screen.push_back(line);
        }
        while (!r.screen.empty() && r.screen.back().empty()) r.screen.pop_back();
        return r;
    }
};

// Programs for the table: CODE ends with the number its tail gives,
// ZEIGE writes its tail (as DOS handed it over) on a line.
inline void code_program(pc::Machine& m) {
    auto t = m.dos.command_tail();
    m.dos.terminate(uint8_t(std::atoi(std::string(t.begin(), t.end()).c_str())));
}
inline void show_program(pc::Machine& m) {
    auto t = m.dos.command_tail();
    for (uint8_t c : std::string("[") + std::string(t.begin(), t.end()) + "]\r\n")
        m.video.teletype(c);
}
