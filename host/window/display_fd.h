#pragma once

struct SDL_Window;

namespace host {

// The file descriptor of the window's connection to the display server, for
// waiting on it together with other input; -1 where SDL does not give one
// (then wait with SDL_WaitEventTimeout).
int display_fd(SDL_Window* window);

} // namespace host
