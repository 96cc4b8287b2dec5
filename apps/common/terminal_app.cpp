/*
 * Builds a machine's configuration from a command line and runs one program with it on the
 * terminal. program_config reports a bad --drive before it looks at the words. run_on_terminal
 * calls it before opening the terminal, so a refused command line never gets that far.
 */
#include "apps/common/terminal_app.h"

#include "apps/common/program_line.h"
#include "host/terminal/terminal_host.h"
#include "pc/cp437.h"

#include <iostream>

namespace apps {

std::optional<pc::MachineConfig> program_config(std::string_view program, int argc, char** argv,
                                                std::string_view extension) {
    std::vector<std::string> utf8(argv + std::min(argc, 1), argv + argc);
    ProgramLine line = program_line(utf8, extension);
    if (!line.error.empty()) {
        std::cerr << program << ": " << line.error << "\n";
        return std::nullopt;
    }
    // After a failed conversion the list of words is empty, so without this test the program would
    // start as if nothing had been typed.
    if (!line.words.ok()) {
        refuse_words(program, line.words);
        return std::nullopt;
    }
    pc::MachineConfig cfg;
    cfg.args = std::move(line.words.words);
    cfg.drives = std::move(line.drives);
    return cfg;
}

int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&),
                    std::string_view extension) {
    auto cfg = program_config(program, argc, argv, extension);
    if (!cfg) return kCannotRun;
    auto host = host::open_terminal_or_explain(program);
    if (!host) return kCannotRun;
    pc::Machine m(*host, *cfg);
    return m.run(entry);
}

} // namespace apps
