#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

struct Run {
    int code;
    std::string out; // standard output and error together
};

// bin/vsf with `args` (already quoted for the shell); standard output goes
// to `stdout_file` when one is given.
inline Run run_vsf(const std::string& args, const std::string& stdout_file = "") {
    const char* bin = std::getenv("PROJECT_BIN");
    // One file per test: CTest runs the tests of this binary side by side.
    const std::string out_file = testing::TempDir() + "vsf_out_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".txt";
    const std::string cmd =
        std::string(bin ? bin : ".") + "/vsf " + args +
        (stdout_file.empty() ? " >" + out_file + " 2>&1" : " >" + stdout_file + " 2>" + out_file);
    const int status = std::system(cmd.c_str());
    const std::vector<uint8_t> out = read_bytes(out_file);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end())};
}

} // namespace vsf_test
