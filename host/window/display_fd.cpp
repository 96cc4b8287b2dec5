#include "host/window/display_fd.h"

// Kept apart: the X11 headers behind SDL_syswm.h define None, Bool and Status.
#include <SDL.h>
#include <SDL_syswm.h>

namespace host {

int display_fd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

} // namespace host
