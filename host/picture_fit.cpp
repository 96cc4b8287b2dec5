/*
 * Places a 4:3 picture in an output and picks a first window size, both by integer arithmetic on
 * the largest 4:3 area that fits.
 */
#include "host/picture_fit.h"

#include <algorithm>

namespace host {

namespace {

FitSize largest_4_3(int out_w, int out_h) {
    int h = std::min(out_h, out_w * 3 / 4);
    return {h * 4 / 3, h};
}

} // namespace

FitRect fit_picture(int src_w, int src_h, int out_w, int out_h) {
    if (src_w <= 0 || src_h <= 0 || out_w <= 0 || out_h <= 0) return {};
    FitSize area = largest_4_3(out_w, out_h);
    int w = area.w, h = area.h;
    int k = area.w / src_w;
    // 640x400 in 1920x1080: the area is 1440x1080, k is 2, and 1280 * 5 >= 1440 * 4, so the
    // picture is 1280x960 at (320, 60).
    if (k >= 1 && k * src_w * 5 >= area.w * 4) {
        w = k * src_w;
        h = (w * 3 + 2) / 4;
    }
    return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

FitSize fit_default_window(int usable_w, int usable_h) {
    // Title bar and borders are not part of the usable area SDL reports.
    constexpr int kFrame = 64;
    for (int k : {4, 3, 2})
        if (k * 320 + kFrame <= usable_w && k * 240 + kFrame <= usable_h) return {k * 320, k * 240};
    FitSize s = largest_4_3(usable_w - kFrame, usable_h - kFrame);
    if (s.w < 320) return {320, 240};
    return s;
}

} // namespace host
