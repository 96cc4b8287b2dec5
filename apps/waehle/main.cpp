#include "host/cp437.h"
#include "host/terminal/terminal_host.h"
#include "keyprompt/waehle.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The DOS command tail holds at most 126 bytes, a leading blank among them,
// so no answer can be 126: a batch file can tell that the prompt never ran.
constexpr int kCannotRun = 126;

} // namespace

int main(int argc, char** argv) {
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) {
        std::string bad;
        auto word = host::utf8_to_cp437(argv[i], &bad);
        if (!word) {
            std::cerr << "waehle: \"" << bad << "\" cannot be typed on the PC keyboard\n";
            return kCannotRun;
        }
        cfg.args.push_back(std::move(*word));
    }

    auto host = host::open_terminal_or_explain("waehle");
    if (!host) return kCannotRun;
    int code;
    {
        pc::Machine m(*host, cfg);
        code = m.run(waehle_main);
    }
    return code;
}
