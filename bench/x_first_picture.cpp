// Waits on the X display in DISPLAY until the pixel at the screen's centre
// has the colour given as RRGGBB, then prints the CLOCK_MONOTONIC time of
// that moment in seconds. For the window-start benchmark, which starts a
// program beside it and takes the difference.
//
// Usage: x_first_picture RRGGBB [TIMEOUT_S]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double monotonic_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RRGGBB [TIMEOUT_S]\n", argv[0]);
        return 2;
    }
    const unsigned long want = std::strtoul(argv[1], nullptr, 16);
    const double timeout = argc > 2 ? std::atof(argv[2]) : 30;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    const int x = DisplayWidth(d, DefaultScreen(d)) / 2, y = DisplayHeight(d, DefaultScreen(d)) / 2;
    // Ready: the caller may start the program now.
    std::puts("ready");
    std::fflush(stdout);
    const double end = monotonic_s() + timeout;
    while (monotonic_s() < end) {
        XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (img) {
            const unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
            XDestroyImage(img);
            if (px == want) {
                std::printf("%.6f\n", monotonic_s());
                return 0;
            }
        }
    }
    std::fprintf(stderr, "%s: the colour never came\n", argv[0]);
    return 1;
}
