#include "apps/common/info_option.h"
#include "apps/common/terminal_app.h"
#include "keyprompt/waehle.h"

namespace {

const char kHelp[] =
    "Aufruf: waehle [--drive X=ORDNER]... MASKE\n"
    "Wartet auf eine Taste, deren Zeichen in MASKE steht, und endet mit seiner\n"
    "Stelle in der Maske als Rückgabewert (1 für das erste Zeichen). Buchstaben\n"
    "a bis z gelten groß und klein; andere Tasten werden übergangen.\n"
    "\n"
    "Rückgabewert: 1 bis Länge der Maske die Taste, 0 ohne Maske oder mit mehr\n"
    "als einem Wort (dann ein kurzer Hilfetext), 255 nach Strg-Untbr oder Strg-C,\n"
    "126 ohne Terminal oder mit einem Zeichen außerhalb der Codepage 437.\n"
    "\n"
    "Beispiel:  waehle JN; case $? in 1) echo ja;; 2) echo nein;; esac\n"
    "\n"
    "waehle --help zeigt diese Hilfe, waehle --version die Version.\n"
    "Ausführlich: man waehle\n";

} // namespace

int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("waehle", argc, argv, kHelp)) return *code;
    return apps::run_on_terminal("waehle", argc, argv, waehle_main);
}
