/*
 * Converts the words, opens the terminal and runs the entry on a fresh machine, in that order, so
 * a bad word is reported before the terminal is opened.
 */
#include "apps/common/terminal_app.h"

#include "host/terminal/terminal_host.h"
#include "pc/cp437.h"

namespace apps {

int run_on_terminal(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&)) {
    CommandWords words = command_words(argc, argv);
    if (!words.ok()) return refuse_words(program, words);
    pc::MachineConfig cfg;
    cfg.args = std::move(words.words);
    auto host = host::open_terminal_or_explain(program);
    if (!host) return kCannotRun;
    pc::Machine m(*host, cfg);
    return m.run(entry);
}

} // namespace apps
