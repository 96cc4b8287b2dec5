#pragma once

namespace host {

// SDL's X11 driver asks the X server for some forty atoms while it starts and
// while it makes a window, each in a round trip of its own. While armed, the
// next X display this process opens asks for all of them at once, and the
// client library answers SDL's questions from its cache. Arm it only around
// SDL's start, on the thread that starts it; where SDL reaches the X library
// other than through the process's symbols, nothing changes.
void x11_atom_prefetch_arm(bool armed);

} // namespace host
