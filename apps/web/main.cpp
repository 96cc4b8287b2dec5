#include "apps/common/command_words.h"
#include "apps/common/programs.h"
#include "host/web/web_host.h"

#include <cstdio>

// The page names the program and its words (laufwerk.js, written by
// stapel --web) and has put the presentation's folder at the current
// directory, which the PC takes as drive C:.
int main(int argc, char** argv) {
    const apps::Program* program = argc > 1 ? apps::find_program(argv[1]) : nullptr;
    if (!program) {
        std::fprintf(stderr,
                     "praesentation: kein Programm (VSPLAY, DIASCHAU, WAEHLE, STAPEL) genannt\n");
        return apps::kCannotRun;
    }
    apps::CommandWords words = apps::command_words(argc - 1, argv + 1);
    if (!words.ok()) return apps::refuse_words(program->name, words);
    pc::MachineConfig cfg;
    cfg.args = std::move(words.words);
    host::WebHost host;
    pc::Machine m(host, cfg);
    apps::install_programs(m);
    return m.run(program->entry);
}
