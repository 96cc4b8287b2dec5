/*
 * Checks that the critical error handler turns a hardware failure into a failed DOS call with an
 * extended error code, and that installing or removing it twice is harmless to the INT 24h vector.
 */
#include "player/services/crit.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

TEST(CriticalErrors, FailTheCallWithNineteenPlusTheErrorNumber) {
    Rig r;
    EXPECT_EQ(r.m.files.open("A:\\DEMO.VSF", 0).value, pc::doserr::kFailOnInt24)
        << "DOS's own answer without the handler";
    crit_install(r.m);
    auto open = r.m.files.open("A:\\DEMO.VSF", 0);
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.value, 21);

    // The error number is the low byte of DI; the 0x44 above it must not leak into the result. For
    // n = 2 the answer is 21, as for the open above.
    for (uint8_t n = 0; n <= 12; ++n) {
        pc::IntCall c;
        c.r.ax = 0x3800;
        c.r.di = uint16_t(0x4400 | n);
        r.m.vectors.raise(0x24, c);
        EXPECT_TRUE(c.r.carry);
        EXPECT_EQ(c.r.ax, 19 + n);
    }
    crit_remove(r.m);
}

TEST(CriticalErrors, InstallTwiceKeepsTheFirstVector) {
    Rig r;
    pc::FarPtr dos_handler = r.m.vectors.get(0x24);
    crit_install(r.m);
    pc::FarPtr ours = r.m.vectors.get(0x24);
    EXPECT_NE(ours, dos_handler);
    crit_install(r.m);
    EXPECT_EQ(r.m.vectors.get(0x24), ours);
    EXPECT_TRUE(crit_installed(r.m));
    crit_remove(r.m);
    EXPECT_EQ(r.m.vectors.get(0x24), dos_handler);
    EXPECT_FALSE(crit_installed(r.m));
    EXPECT_FALSE(r.m.vectors.has_handler(ours));
    crit_remove(r.m);
    EXPECT_EQ(r.m.vectors.get(0x24), dos_handler);
}

} // namespace
