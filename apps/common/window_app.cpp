#include "apps/common/window_app.h"

#include "apps/common/terminal_app.h"
#include "host/cp437.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

#include <cstdio>
#include <memory>
#include <string>

namespace apps {

namespace {

// A host path as the PC's programs hold it: code page 437. What has no
// character there, or is no UTF-8, passes byte for byte.
std::string path_to_cp437(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        host::Utf8Char c = host::utf8_decode(utf8);
        auto b =
            c.status == host::Utf8Char::Status::Ok ? host::unicode_to_cp437(c.cp) : std::nullopt;
        size_t used = c.status == host::Utf8Char::Status::Ok ? c.length : 1;
        if (b) {
            out += char(*b);
        } else {
            out.append(utf8.substr(0, used));
        }
        utf8.remove_prefix(used);
    }
    return out;
}

int run(pc::Host& h, const pc::MachineConfig& cfg, void (*entry)(pc::Machine&),
        void (*prepare)(pc::Machine&)) {
    pc::Machine m(h, cfg);
    if (prepare) prepare(m);
    return m.run(entry);
}

} // namespace

int run_in_window(std::string_view program, int argc, char** argv, void (*entry)(pc::Machine&),
                  void (*prepare)(pc::Machine&)) {
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) cfg.args.push_back(path_to_cp437(argv[i]));

    const host::WindowOptions opts{.title = std::string(program)};
    std::string error;
    if (auto term = host::TerminalHost::open(&error)) {
        host::WindowHost h(term.get(), term->input_fd(), opts);
        return run(h, cfg, entry, prepare);
    }
    // Started from a desktop: the window is the whole screen.
    if (host::WindowHost::display_configured()) {
        host::WindowHost h(nullptr, -1, opts);
        return run(h, cfg, entry, prepare);
    }
    std::fprintf(stderr, "%.*s: kein Terminal und keine Anzeige (%s)\n", int(program.size()),
                 program.data(), error.c_str());
    return kCannotRun;
}

} // namespace apps
