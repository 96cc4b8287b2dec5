/*
 * Starts the stapel command, which has two ways to go. With --web as the first word, write_site
 * turns the batch file's folder into a static web page and starts no PC. Otherwise run_in_window
 * gets the words together with stapel_main as the program to run and install_programs to set up
 * those a batch file can start. Message translation comes first in main, because help and error
 * texts are fetched through it.
 */
#include "apps/common/info_option.h"
#include "apps/common/program_line.h"
#include "apps/common/programs.h"
#include "apps/common/window_app.h"
#include "apps/stapel/web_site.h"
#include "batch/stapel.h"
#include "host/i18n.h"
#include "host/web/web_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// N_ marks the text for the translators; the translation is fetched by _ in main, after
// messages_init has run.
const char kHelp[] =
    N_("Usage: stapel [--drive X=FOLDER]... FILE[.BAT] [PARAMETER ...]\n"
       "Runs a DOS batch file on an emulated PC, in the terminal and, while a\n"
       "program shows pictures, in a window. VSPLAY, DIASCHAU, WAEHLE and STAPEL\n"
       "run there one after another as under DOS: screen, cursor, keys typed\n"
       "ahead, drive and folder are kept. stapel never runs the computer's own\n"
       "commands.\n"
       "\n"
       "Exit status: the ERRORLEVEL at the end, 1 when the batch file could not go\n"
       "on (a label is missing), 255 after Ctrl-C and J, 0 after the usage text\n"
       "without a file, 126 without terminal and display.\n"
       "\n"
       "Example:  cd demo && stapel VORTRAG.BAT\n"
       "\n"
       "stapel --web FOLDER FILE[.BAT] [PARAMETER ...] writes the presentation as a\n"
       "web page to FOLDER: open index.html, in the browser or on a web server.\n"
       "Drive C: there is the batch file's folder with all its files.\n"
       "Exit status: 0, 2 for a bad command line or when a file could not be read\n"
       "or written.\n"
       "\n"
       "stapel --help shows this help, stapel --version the version.\n"
       "More: man stapel\n");

// stapel --web OUT DATEI [PARAMETER...]
int write_site(int argc, char** argv) {
    // argv holds stapel, --web, the folder and the file, so four words are the least. The
    // parameters start at argv[4] and may be none.
    if (argc < 4) {
        std::fputs(_("Usage: stapel --web FOLDER FILE[.BAT] [PARAMETER ...]\n"), stderr);
        return 2;
    }
    std::string where;
    auto web = host::find_own_web_files(where);
    if (!web) {
        std::fprintf(stderr, _("stapel: the files of the web version are missing (%s)\n"),
                     where.c_str());
        return 2;
    }
    // WebSite keeps just a span of these strings, so the vector has to live until write_web_site
    // returns.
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
    host::messages_init();
    if (auto code = apps::answer_info_option("stapel", argc, argv, _(kHelp))) return *code;
    // --web counts only as the first word; further back it goes to run_in_window like the other
    // words.
    if (argc > 1 && std::strcmp(argv[1], "--web") == 0) return write_site(argc, argv);
    return apps::run_in_window("stapel", argc, argv, stapel_main, apps::install_programs,
                               apps::kBatchExtension);
}
