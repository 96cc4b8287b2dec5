/*
 * Starts the slideshow: message setup first, then the two information options, then the run in a
 * window. messages_init has to come before the help text is looked up with _().
 */
#include "apps/common/info_option.h"
#include "apps/common/window_app.h"
#include "host/i18n.h"
#include "slideshow/diaschau.h"

namespace {

// N_ only marks the text for translation; the lookup waits for main, since this constant exists
// before messages_init has run.
const char kHelp[] =
    N_("Usage: diaschau [--drive X=FOLDER]... SHOW-FILE\n"
       "Shows the PCX pictures of a SHOW-FILE one after the other, full screen in a\n"
       "window (VGA 320x200x256, VGA 640x480x16, EGA 640x350x16).\n"
       "\n"
       "The SHOW-FILE names a picture and its time in seconds on each line\n"
       "(TITEL.PCX 4); without a time 10, 0 until a key is pressed. The names are\n"
       "taken from the current folder.\n"
       "\n"
       "Keys: Space pauses, Left arrow back, Right arrow on, Home to the first,\n"
       "End to the last picture, Esc or F10 ends; Alt+Enter or F11 switches to\n"
       "full screen.\n"
       "\n"
       "Exit status: 0, 1 when a picture was too large to load, 126 without\n"
       "terminal and display, 130 after Ctrl-C twice.\n"
       "\n"
       "diaschau --help shows this help, diaschau --version the version.\n"
       "More: man diaschau\n");

} // namespace

// Exit codes 0 and 1 are the slideshow's own; 126 when it cannot run.
int main(int argc, char** argv) {
    host::messages_init();
    if (auto code = apps::answer_info_option("diaschau", argc, argv, _(kHelp))) return *code;
    // No extension is passed, so the show file is looked for only under the name as typed.
    return apps::run_in_window("diaschau", argc, argv, diaschau_main);
}
