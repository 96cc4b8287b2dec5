/*
 * Starts the waehle command: an info option ends the run with its own code, and otherwise
 * waehle_main runs on the terminal and its result becomes the exit status. Messages are set up
 * before the help text is translated.
 */
#include "apps/common/info_option.h"
#include "apps/common/terminal_app.h"
#include "host/i18n.h"
#include "keyprompt/waehle.h"

namespace {

const char kHelp[] =
    N_("Usage: waehle [--drive X=FOLDER]... MASK\n"
       "Waits for a key whose character is in MASK, and ends with its place in the\n"
       "mask as exit status (1 for the first character). Letters a to z count in\n"
       "upper and lower case; other keys are passed over.\n"
       "\n"
       "Exit status: 1 to the length of the mask the key, 0 without a mask or with\n"
       "more than one word (then a short help text), 255 after Ctrl-Break or\n"
       "Ctrl-C, 126 without terminal or with a character outside code page 437.\n"
       "\n"
       "Example:  waehle JN; case $? in 1) echo yes;; 2) echo no;; esac\n"
       "\n"
       "waehle --help shows this help, waehle --version the version.\n"
       "More: man waehle\n");

} // namespace

int main(int argc, char** argv) {
    host::messages_init();
    if (auto code = apps::answer_info_option("waehle", argc, argv, _(kHelp))) return *code;
    // No file extension goes along, unlike in vsplay, because the word here is a mask and not a
    // file name.
    return apps::run_on_terminal("waehle", argc, argv, waehle_main);
}
