/*
 * Runs a program on a host that draws in a window, together with the terminal when one can be
 * opened. run_in_window settles the command line first, then tries the terminal, then a display
 * alone. Both ways end in run, which lets prepare change the machine before the program starts.
 */
#include "apps/common/window_app.h"

#include "apps/common/terminal_app.h"
#include "host/i18n.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "pc/cp437.h"

#include <cstdio>
#include <memory>
#include <string>

namespace apps {

namespace {

int run(pc::Host& h, const pc::MachineConfig& cfg, void (*entry)(pc::Machine&),
        void (*prepare)(pc::Machine&)) {
    pc::Machine m(h, cfg);
    if (prepare) prepare(m);
    return m.run(entry);
}

} // namespace

int run_in_window(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&),
                  void (*prepare)(pc::Machine&), std::string_view extension) {
    auto config = program_config(program, argc, argv, extension);
    if (!config) return kCannotRun;
    const pc::MachineConfig& cfg = *config;

    const host::WindowOptions opts{.title = std::string(program)};
    std::string error;
    if (auto term = host::TerminalHost::open(&error)) {
        // The window host gets a plain pointer while term keeps ownership; h is declared later and
        // so is destroyed before the terminal.
        host::WindowHost h(term.get(), term->input_fd(), opts);
        return run(h, cfg, entry, prepare);
    }
    // Started from a desktop: the window is the whole screen.
    if (host::WindowHost::display_configured()) {
        host::WindowHost h(nullptr, -1, opts);
        return run(h, cfg, entry, prepare);
    }
    std::fprintf(stderr, _("%.*s: no terminal and no display (%s)\n"), int(program.size()),
                 program.data(), error.c_str());
    return kCannotRun;
}

} // namespace apps
