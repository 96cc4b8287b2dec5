#include "host/window/x11_atom_prefetch.h"

#include "xvfb.h"

#include <gtest/gtest.h>

// After gtest: the X headers define None, Bool and Status.
#include <X11/Xlib.h>

namespace {

// Whether interning the atom sent a request: each moves the connection's
// sequence number on, an answer from the client library's cache does not.
bool asks_server(Display* d, const char* atom) {
    unsigned long before = XNextRequest(d);
    XInternAtom(d, atom, False);
    return XNextRequest(d) != before;
}

TEST(X11AtomPrefetch, AnArmedOpenAsksForSdlsAtomsAtOnceAndOnlyThatOpen) {
    Xvfb server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    host::x11_atom_prefetch_arm(true);
    Display* armed = XOpenDisplay(server.display().c_str());
    Display* next = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(armed && next);
    for (const char* atom : {"WM_DELETE_WINDOW", "_NET_WM_PING", "XdndAware"})
        EXPECT_FALSE(asks_server(armed, atom)) << atom;
    EXPECT_TRUE(asks_server(next, "_NET_WM_PING"));
    XCloseDisplay(next);
    XCloseDisplay(armed);
}

} // namespace
