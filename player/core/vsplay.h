#pragma once
#include "pc/machine.h"
#include "player/core/counted_string.h"
#include "player/core/play.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The film player VSPLAY: plays the film named on the command line, with an
// optional starting speed -S1 to -S5. Exit code 0 after the film, 1 after an
// error, 9 after the usage text.
void vsplay_main(pc::Machine& m);

namespace player {

constexpr size_t VSPLAY_NAME_MAX = 80;

// Brings the player's services up as the player starts: a new PlayerState
// for the run (see player_state.h), then the registration with the task
// kernel and the critical-error handler. player_release gives back what it
// took.
void player_start_up(pc::Machine& m);

// What to play and how.
struct PlayRequest {
    CountedString name{VSPLAY_NAME_MAX}; // completed: drive, path, extension
    PlayOptions options;
};

// The player's one run, for vsplay and for whatever else shows a film as
// vsplay does: the services brought up, the film `request` names played,
// the end with exit code 0; the services are given back however the run
// ends. `request` is asked once the services are up, so that it may end
// the program itself (vsplay's usage text).
void player_run(pc::Machine& m, const std::function<PlayRequest(pc::Machine&)>& request);

// The words of the command line as the C runtime of the PC splits the DOS
// command tail: at blanks and tabs, a double-quoted stretch staying one word
// (the quotes go). The program's name comes first.
std::vector<std::string> split_command_line(std::span<const uint8_t> tail);

// The banner and the usage lines at the cursor, then the end with exit code 9.
[[noreturn]] void show_usage(pc::Machine& m);

// Gives the film name the extension VSF, whatever extension it had.
void complete_film_name(CountedString& name);

} // namespace player
