#include "host/cp437.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "player/core/vsplay.h"

#include <iostream>
#include <string>

namespace {

// The player's own codes are 0, 1 and 9.
constexpr int kCannotRun = 126;

} // namespace

int main(int argc, char** argv) {
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) {
        std::string bad;
        auto word = host::utf8_to_cp437(argv[i], &bad);
        if (!word) {
            std::cerr << "vsplay: \"" << bad << "\" has no character in code page 437\n";
            return kCannotRun;
        }
        cfg.args.push_back(std::move(*word));
    }

    auto host = host::open_terminal_or_explain("vsplay");
    if (!host) return kCannotRun;
    pc::Machine m(*host, cfg);
    return m.run(vsplay_main);
}
