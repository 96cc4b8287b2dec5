#pragma once
#include "tools/vsf/film_text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vsf_test {

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string b = s.str();
    return {b.begin(), b.end()};
}

inline std::string fixture(const std::string& name) {
    return std::string(VSF_FIXTURES) + "/" + name;
}

// A folder of the running test's own, removed when the test program ends:
// CTest runs the tests side by side, and other checkouts on the machine run
// the same tests in the same temporary folder.
inline std::string test_dir() {
    struct Removed {
        std::filesystem::path root;
        ~Removed() {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    };
    static const Removed process{std::filesystem::path(testing::TempDir()) /
                                 ("vsf_test_" + std::to_string(getpid()))};
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = process.root / (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

inline std::string tmp(const std::string& name) {
    return test_dir() + name;
}

struct Run {
    int code;
    std::string out; // standard output and error together
};

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A program of the build's.
inline std::string bin(const std::string& name) {
    const char* b = std::getenv("PROJECT_BIN");
    return std::string(b ? b : ".") + "/" + name;
}

// A shell command's exit status; its output goes to `out`.
inline int run(const std::string& cmd, const std::string& out) {
    const int status = std::system((cmd + " >" + out + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// bin/vsf with `args` (already quoted for the shell); standard output goes
// to `stdout_file` when one is given.
inline Run run_vsf(const std::string& args, const std::string& stdout_file = "") {
    const std::string out_file = tmp("vsf.out");
    const std::string cmd =
        bin("vsf") + " " + args +
        (stdout_file.empty() ? " >" + out_file + " 2>&1" : " >" + stdout_file + " 2>" + out_file);
    const int status = std::system(cmd.c_str());
    const std::vector<uint8_t> out = read_bytes(out_file);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end())};
}

// vsf dump's text of a film.
inline std::string dump_text(const std::vector<uint8_t>& film) {
    return vsf::dump_film(film).text;
}

} // namespace vsf_test
