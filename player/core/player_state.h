#pragma once
#include "pc/machine.h"
#include "player/core/con.h"
#include "player/core/play.h"
#include "player/services/crit.h"
#include "player/services/err_win.h"
#include "player/services/file.h"
#include "player/services/mem.h"
#include "player/services/task.h"
#include "player/windows/win_area.h"

namespace player {

// Everything the player's units keep during one run, each unit's part under
// its name, made in the order the player starts them: the kernel client
// first (whose clock and sleeps the others use), the memory and the console,
// the windows drawn through the console, the error window over them, the
// file layer that reports through it, and the engine last.
struct PlayerState {
    explicit PlayerState(pc::Machine& m) : con(m), file(m) {}

    TaskClient task;
    CritState crit;
    MemState mem;
    ConState con;
    WinAreaState win_area;
    WinNesting win;
    ErrWinState err_win;
    FileState file;
    PlayEngine play;
};

// The running program's player state; a run that has none yet (a program
// using single units of the player) gets a new one.
inline PlayerState& player_state(pc::Machine& m) {
    return m.program().find_or_emplace<PlayerState>(m);
}

} // namespace player
