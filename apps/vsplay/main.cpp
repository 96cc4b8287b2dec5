/*
 * Starts the vsplay command: an info option is answered at once, and otherwise the words go to
 * run_on_terminal with vsplay_main as the program and the film extension. What that returns is the
 * exit status. messages_init has to come first, because the help text is translated when it is
 * asked for.
 */
#include "apps/common/info_option.h"
#include "apps/common/program_line.h"
#include "apps/common/terminal_app.h"
#include "host/i18n.h"
#include "player/core/vsplay.h"

namespace {

// Marked by N_ here and translated by _ in main.
const char kHelp[] =
    N_("Usage: vsplay [--drive X=FOLDER]... FILM [-S1 to -S5]\n"
       "Plays the text-mode film FILM.VSF in the terminal; the ending is always VSF.\n"
       "\n"
       "  -Sn               starting speed 1 to 5: each step above 1 halves the\n"
       "                    delays\n"
       "  --drive X=FOLDER  the folder as drive X: (C: is the current folder)\n"
       "\n"
       "Keys: Space pauses and plays on, + faster (or forward again), - backward\n"
       "(or slower), Enter normal speed forward, Esc or F10 ends the film.\n"
       "\n"
       "Exit status: 0 film over or ended, 1 error, 9 bad command line, 126 no\n"
       "terminal or a word outside code page 437, 130 after Ctrl-C twice.\n"
       "\n"
       "vsplay --help shows this help, vsplay --version the version.\n"
       "More: man vsplay\n");

} // namespace

int main(int argc, char** argv) {
    host::messages_init();
    if (auto code = apps::answer_info_option("vsplay", argc, argv, _(kHelp))) return *code;
    return apps::run_on_terminal("vsplay", argc, argv, vsplay_main, apps::kFilmExtension);
}
