#pragma once

namespace host {

struct FitRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FitRect&) const = default;
};

// Where a picture of the PC's native size goes in an output of out_w x out_h
// pixels. A PC monitor shows every mode on the same 4:3 screen, so 320x200
// and 640x400 get non-square pixels. The picture is centred with black bars;
// its width is a whole multiple of the native width when that costs at most a
// fifth of the width the 4:3 area could have, and nearest-neighbour stretched
// to the whole 4:3 area otherwise.
FitRect fit_picture(int src_w, int src_h, int out_w, int out_h);

struct FitSize {
    int w = 0, h = 0;
    bool operator==(const FitSize&) const = default;
};

// The window's first size on a desktop whose usable area is usable_w x
// usable_h: 1280x960, 960x720 or 640x480, whichever first fits with room for
// the window frame; a 4:3 area that fits on smaller desktops.
FitSize fit_default_window(int usable_w, int usable_h);

} // namespace host
