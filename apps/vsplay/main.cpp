#include "apps/common/info_option.h"
#include "apps/common/program_line.h"
#include "apps/common/terminal_app.h"
#include "player/core/vsplay.h"

namespace {

const char kHelp[] =
    "Aufruf: vsplay [--drive X=ORDNER]... FILM [-S1 bis -S5]\n"
    "Spielt den Textmodus-Film FILM.VSF im Terminal ab; die Endung ist immer VSF.\n"
    "\n"
    "  -Sn               Anfangstempo 1 bis 5: jede Stufe über 1 halbiert die\n"
    "                    Wartezeiten\n"
    "  --drive X=ORDNER  der Ordner als Laufwerk X: (C: ist der aktuelle Ordner)\n"
    "\n"
    "Tasten: Leertaste hält an und spielt weiter, + schneller (oder wieder\n"
    "vorwärts), - rückwärts (oder langsamer), Enter normal vorwärts,\n"
    "Esc oder F10 beendet den Film.\n"
    "\n"
    "Rückgabewert: 0 Film zu Ende oder beendet, 1 Fehler, 9 falscher Aufruf,\n"
    "126 kein Terminal oder ein Wort außerhalb der Codepage 437, 130 nach zweimal\n"
    "Strg-C.\n"
    "\n"
    "vsplay --help zeigt diese Hilfe, vsplay --version die Version.\n"
    "Ausführlich: man vsplay\n";

} // namespace

int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("vsplay", argc, argv, kHelp)) return *code;
    return apps::run_on_terminal("vsplay", argc, argv, vsplay_main, apps::kFilmExtension);
}
