#include "apps/common/info_option.h"
#include "host/cp437.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"
#include "pc/machine.h"
#include "slideshow/diaschau.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kHelp[] = "Aufruf: diaschau SHOW-DATEI\n"
                     "Zeigt die PCX-Bilder einer SHOW-Datei nacheinander im Vollbild, in einem\n"
                     "Fenster (VGA 320x200x256, VGA 640x480x16, EGA 640x350x16).\n"
                     "\n"
                     "Die SHOW-Datei nennt je Zeile ein Bild und seine Zeit in Sekunden\n"
                     "(TITEL.PCX 4); ohne Zeit 10, 0 bis zu einem Tastendruck. Die Namen gelten\n"
                     "vom aktuellen Ordner aus.\n"
                     "\n"
                     "Tasten: Leertaste hält an, Pfeil links zurück, Pfeil rechts weiter, Pos1\n"
                     "zum ersten, Ende zum letzten Bild, Esc oder F10 beendet; Alt+Enter oder\n"
                     "F11 schaltet auf Vollbild.\n"
                     "\n"
                     "Rückgabewert: 0, 1 wenn ein Bild zu groß zum Laden war.\n"
                     "\n"
                     "diaschau --help zeigt diese Hilfe, diaschau --version die Version.\n"
                     "Ausführlich: man diaschau\n";

// Exit codes 0 and 1 are the slideshow's own.
constexpr int kCannotRun = 126;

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

int run(pc::Host& h, const pc::MachineConfig& cfg) {
    pc::Machine m(h, cfg);
    return m.run(diaschau_main);
}

} // namespace

int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("diaschau", argc, argv, kHelp)) return *code;
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) cfg.args.push_back(path_to_cp437(argv[i]));

    const host::WindowOptions opts{.title = "diaschau"};
    std::string error;
    if (auto term = host::TerminalHost::open(&error)) {
        host::WindowHost h(term.get(), term->input_fd(), opts);
        return run(h, cfg);
    }
    // Started from a desktop: the window is the whole screen.
    if (host::WindowHost::display_configured()) {
        host::WindowHost h(nullptr, -1, opts);
        return run(h, cfg);
    }
    std::fprintf(stderr, "diaschau: kein Terminal und keine Anzeige (%s)\n", error.c_str());
    return kCannotRun;
}
