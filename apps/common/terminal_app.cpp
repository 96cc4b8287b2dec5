#include "apps/common/terminal_app.h"

#include "host/cp437.h"
#include "host/terminal/terminal_host.h"

#include <iostream>
#include <string>

namespace apps {

int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&)) {
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) {
        std::string bad;
        auto word = host::utf8_to_cp437(argv[i], &bad);
        if (!word) {
            std::cerr << program << ": \"" << bad << "\" has no character in code page 437\n";
            return kCannotRun;
        }
        cfg.args.push_back(std::move(*word));
    }
    auto host = host::open_terminal_or_explain(program);
    if (!host) return kCannotRun;
    pc::Machine m(*host, cfg);
    return m.run(entry);
}

} // namespace apps
