#include "player/core/player_exit.h"

#include "pc/dos.h"
#include "player/services/crit.h"
#include "player/services/task.h"

namespace player {

void player_exit(pc::Machine& m, uint16_t code) {
    crit_remove(m);
    task_unregister(m);
    task_exit(m, code);
}

void player_release(pc::Machine& m) {
    // With BREAK ON a Ctrl-Break noted earlier ends the first DOS call of
    // the way out through INT 23h; DOS clears it then, so a second try gets
    // through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            crit_remove(m);
            while (task_player(m).count > 0) task_unregister(m);
            return;
        } catch (const pc::ProgramExit&) {
        }
    }
}

} // namespace player
