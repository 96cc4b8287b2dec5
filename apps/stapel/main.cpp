#include "apps/common/info_option.h"
#include "apps/common/program_line.h"
#include "apps/common/programs.h"
#include "apps/common/window_app.h"
#include "batch/stapel.h"

namespace {

const char kHelp[] = "Aufruf: stapel DATEI[.BAT] [PARAMETER ...]\n"
                     "Führt eine DOS-Stapeldatei auf einem nachgebildeten PC aus, im Terminal\n"
                     "und, solange ein Programm Bilder zeigt, in einem Fenster. VSPLAY, DIASCHAU,\n"
                     "WAEHLE und STAPEL laufen dort nacheinander wie unter DOS: Bildschirm,\n"
                     "Cursor, vorab getippte Tasten, Laufwerk und Ordner bleiben erhalten.\n"
                     "Befehle des Rechners führt stapel nie aus.\n"
                     "\n"
                     "Rückgabewert: der ERRORLEVEL am Ende, 1 wenn die Stapeldatei nicht\n"
                     "weiterlaufen konnte (eine Sprungmarke fehlt), 255 nach Strg-C und J.\n"
                     "\n"
                     "Beispiel:  cd demo && stapel VORTRAG.BAT\n"
                     "\n"
                     "stapel --help zeigt diese Hilfe, stapel --version die Version.\n"
                     "Ausführlich: man stapel\n";

} // namespace

// The batch interpreter and the programs it starts share one PC: the
// terminal, and the window once a program sets a graphics mode.
int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("stapel", argc, argv, kHelp)) return *code;
    return apps::run_in_window("stapel", argc, argv, stapel_main, apps::install_programs,
                               apps::kBatchExtension);
}
