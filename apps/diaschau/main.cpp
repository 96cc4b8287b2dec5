#include "apps/common/info_option.h"
#include "apps/common/window_app.h"
#include "slideshow/diaschau.h"

namespace {

const char kHelp[] = "Aufruf: diaschau [--drive X=ORDNER]... SHOW-DATEI\n"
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
                     "Rückgabewert: 0, 1 wenn ein Bild zu groß zum Laden war, 126 ohne\n"
                     "Terminal und Anzeige, 130 nach zweimal Strg-C.\n"
                     "\n"
                     "diaschau --help zeigt diese Hilfe, diaschau --version die Version.\n"
                     "Ausführlich: man diaschau\n";

} // namespace

// Exit codes 0 and 1 are the slideshow's own; 126 when it cannot run.
int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("diaschau", argc, argv, kHelp)) return *code;
    return apps::run_in_window("diaschau", argc, argv, diaschau_main);
}
