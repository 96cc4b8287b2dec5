#include "apps/common/terminal_app.h"
#include "keyprompt/waehle.h"

int main(int argc, char** argv) {
    return apps::run_on_terminal("waehle", argc, argv, waehle_main);
}
