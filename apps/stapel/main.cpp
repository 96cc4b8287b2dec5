#include "apps/common/info_option.h"
#include "apps/common/program_line.h"
#include "apps/common/programs.h"
#include "apps/common/window_app.h"
#include "apps/stapel/web_site.h"
#include "batch/stapel.h"
#include "host/web/web_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kHelp[] =
    "Aufruf: stapel [--drive X=ORDNER]... DATEI[.BAT] [PARAMETER ...]\n"
    "Führt eine DOS-Stapeldatei auf einem nachgebildeten PC aus, im Terminal\n"
    "und, solange ein Programm Bilder zeigt, in einem Fenster. VSPLAY, DIASCHAU,\n"
    "WAEHLE und STAPEL laufen dort nacheinander wie unter DOS: Bildschirm,\n"
    "Cursor, vorab getippte Tasten, Laufwerk und Ordner bleiben erhalten.\n"
    "Befehle des Rechners führt stapel nie aus.\n"
    "\n"
    "Rückgabewert: der ERRORLEVEL am Ende, 1 wenn die Stapeldatei nicht\n"
    "weiterlaufen konnte (eine Sprungmarke fehlt), 255 nach Strg-C und J, 0 nach\n"
    "dem Aufruftext ohne Datei, 126 ohne Terminal und Anzeige.\n"
    "\n"
    "Beispiel:  cd demo && stapel VORTRAG.BAT\n"
    "\n"
    "stapel --web ORDNER DATEI[.BAT] [PARAMETER ...] schreibt die Vorführung als\n"
    "Webseite nach ORDNER: index.html öffnen, im Browser oder auf einem Webserver.\n"
    "Laufwerk C: ist dort der Ordner der Stapeldatei mit allen seinen Dateien.\n"
    "Rückgabewert: 0, 2 bei falschem Aufruf oder wenn eine Datei sich nicht\n"
    "lesen oder schreiben ließ.\n"
    "\n"
    "stapel --help zeigt diese Hilfe, stapel --version die Version.\n"
    "Ausführlich: man stapel\n";

// stapel --web OUT DATEI [PARAMETER...]
int write_site(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("Aufruf: stapel --web ORDNER DATEI[.BAT] [PARAMETER ...]\n", stderr);
        return 2;
    }
    std::string where;
    auto web = host::find_own_web_files(where);
    if (!web) {
        std::fprintf(stderr, "stapel: die Dateien der Webfassung fehlen (%s)\n", where.c_str());
        return 2;
    }
    std::vector<std::string> params(argv + 4, argv + argc);
    apps::WebSiteResult r = apps::write_web_site(
        {.web_files = *web, .out = argv[2], .batch = argv[3], .params = params});
    if (!r.ok) {
        std::fprintf(stderr, "stapel: %s\n", r.error.c_str());
        return 2;
    }
    return 0;
}

} // namespace

// The batch interpreter and the programs it starts share one PC: the
// terminal, and the window once a program sets a graphics mode.
int main(int argc, char** argv) {
    if (auto code = apps::answer_info_option("stapel", argc, argv, kHelp)) return *code;
    if (argc > 1 && std::strcmp(argv[1], "--web") == 0) return write_site(argc, argv);
    return apps::run_in_window("stapel", argc, argv, stapel_main, apps::install_programs,
                               apps::kBatchExtension);
}
