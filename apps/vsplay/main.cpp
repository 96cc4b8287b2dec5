#include "apps/common/terminal_app.h"
#include "player/core/vsplay.h"

int main(int argc, char** argv) {
    return apps::run_on_terminal("vsplay", argc, argv, vsplay_main);
}
