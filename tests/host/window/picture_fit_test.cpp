#include "host/picture_fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int src_w, src_h, out_w, out_h;
    host::FitRect want;
};

TEST(PictureFit, FourToThreeCentredIntegerWhereItCostsLittle) {
    const FitCase cases[] = {
        // Every mode fills the same 4:3 area when the width is a multiple.
        {320, 200, 1280, 960, {0, 0, 1280, 960}},
        {640, 400, 1280, 960, {0, 0, 1280, 960}},
        {640, 350, 1280, 960, {0, 0, 1280, 960}},
        {640, 480, 1280, 960, {0, 0, 1280, 960}},
        {640, 400, 640, 480, {0, 0, 640, 480}},
        // 5x6 is the first whole scale of 320x200 in both directions.
        {320, 200, 1600, 1200, {0, 0, 1600, 1200}},
        // Wide screens: bars left and right, and above where integer wins.
        {640, 480, 1920, 1080, {320, 60, 1280, 960}},
        {320, 200, 1920, 1080, {320, 60, 1280, 960}},
        {320, 200, 1366, 768, {203, 24, 960, 720}},
        // A whole multiple would lose too much: the whole 4:3 area.
        {640, 480, 1366, 768, {171, 0, 1024, 768}},
        {640, 400, 1000, 750, {0, 0, 1000, 750}},
        // Exactly four fifths of the width still counts as little.
        {640, 480, 800, 800, {80, 160, 640, 480}},
        // Tall window: bars above and below.
        {320, 200, 1000, 2000, {20, 640, 960, 720}},
        // Smaller than the picture: shrunk to the 4:3 area.
        {640, 480, 320, 240, {0, 0, 320, 240}},
        {640, 400, 300, 500, {0, 137, 300, 225}},
        {640, 480, 0, 480, {0, 0, 0, 0}},
        {0, 0, 640, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        host::FitRect r = host::fit_picture(c.src_w, c.src_h, c.out_w, c.out_h);
        EXPECT_EQ(r, c.want) << c.src_w << "x" << c.src_h << " in " << c.out_w << "x" << c.out_h
                             << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(PictureFit, AlwaysInsideAndFourToThree) {
    for (int src : {320, 640})
        for (int out_w = 100; out_w <= 2600; out_w += 37)
            for (int out_h = 100; out_h <= 1700; out_h += 41) {
                host::FitRect r = host::fit_picture(src, 200, out_w, out_h);
                ASSERT_GE(r.x, 0);
                ASSERT_GE(r.y, 0);
                ASSERT_LE(r.x + r.w, out_w);
                ASSERT_LE(r.y + r.h, out_h);
                ASSERT_NEAR(r.w * 3, r.h * 4, 4) << out_w << "x" << out_h;
            }
}

struct WindowCase {
    int usable_w, usable_h;
    host::FitSize want;
};

TEST(PictureFit, DefaultWindowSize) {
    const WindowCase cases[] = {
        {1920, 1053, {1280, 960}}, {2560, 1400, {1280, 960}}, {1280, 1024, {960, 720}},
        {1366, 728, {640, 480}},   {800, 600, {640, 480}},    {600, 400, {448, 336}},
        {100, 100, {320, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::fit_default_window(c.usable_w, c.usable_h), c.want)
            << c.usable_w << "x" << c.usable_h;
}

} // namespace
