#include "host/window/x11_atom_prefetch.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <iterator>

namespace {

// What SDL 2 interns on its main connection before the first picture is up,
// in its order. A name that is missing here costs its own round trip, one
// that SDL no longer asks for costs nothing but the atom's name on the server.
const char* const kSdlAtoms[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FOCUSED",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_USER_TIME",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_SDL_WAKEUP",
    "UTF8_STRING",
    "PRIMARY",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndTypeList",
    "XdndActionCopy",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XKLAVIER_STATE",
    "_NET_SUPPORTING_WM_CHECK",
    "EDID",
    "_NET_WORKAREA",
    "WM_LOCALE_NAME",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_BYPASS_COMPOSITOR",
    "STRING",
    "XdndAware",
};

std::atomic<bool> g_armed{false};

} // namespace

namespace host {

void x11_atom_prefetch_arm(bool armed) {
    g_armed.store(armed);
}

} // namespace host

// Stands in front of the X library's own for everything the process calls,
// SDL included; the real one does the work.
extern "C" Display* XOpenDisplay(const char* name) {
    using OpenDisplay = Display* (*)(const char*);
    static const auto real = reinterpret_cast<OpenDisplay>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (!real) return nullptr;
    Display* d = real(name);
    if (d && g_armed.exchange(false)) {
        Atom atoms[std::size(kSdlAtoms)];
        // The names are only read; the declaration lacks the const.
        XInternAtoms(d, const_cast<char**>(kSdlAtoms), int(std::size(kSdlAtoms)), False, atoms);
    }
    return d;
}
