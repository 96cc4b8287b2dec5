#include "apps/common/programs.h"
#include "apps/common/window_app.h"
#include "batch/stapel.h"

// The batch interpreter and the programs it starts share one PC: the
// terminal, and the window once a program sets a graphics mode.
int main(int argc, char** argv) {
    return apps::run_in_window("stapel", argc, argv, stapel_main, apps::install_programs);
}
