/*
 * Checks how DOS paths are normalised, split into four parts and joined again. Small helpers copy
 * plain strings into strings of fixed capacity, run the function and hand back ordinary strings,
 * so that most checks are one row in a table. The capacities matter as much as the text, because
 * parts that are too long are cut and not refused.
 */
#include "player/services/path.h"

#include <gtest/gtest.h>

#include <string>

using player::CountedString;

namespace {

std::string normalised(std::string_view in) {
    CountedString s(80, in);
    player::path_normalise(s);
    return s.str();
}

struct Parts {
    std::string drive, dir, name, ext;
    bool operator==(const Parts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed row prints its four parts
// readably.
void PrintTo(const Parts& p, std::ostream* os) {
    *os << "{" << p.drive << "|" << p.dir << "|" << p.name << "|" << p.ext << "}";
}

Parts split(std::string_view in, size_t dir_capacity = 63) {
    CountedString drive(2), dir(dir_capacity), name(8), ext(3);
    player::path_split(CountedString(80, in), drive, dir, name, ext);
    return {drive.str(), dir.str(), name.str(), ext.str()};
}

// Blanks and tabs vanish, names are cut to 8 characters and extensions to 3, and a second dot is
// dropped while its letters still count: A.B.C gives A.BC. The limits start afresh after each
// separator, as the row with a dotted directory shows.
TEST(PathNormalise, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:/filme/ demo.vsf", "C:\\FILME\\DEMO.VSF"},
        {"VERYLONGNAME.TEXT", "VERYLONG.TEX"},
        {"A.B.C", "A.BC"},
        {"..\\X", "..\\X"},
        {"..", ".."},
        {"...", ".."},
        {"c:\\\x84rger\tX.txt", "C:\\\x8ERGERX.TXT"},
        {"\x94\x81.\x84", "\x99\x9A.\x8E"},
        {"a:verylongname.extension/sub.directory.x", "A:VERYLONG.EXT\\SUB.DIR"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalised(c.in), c.out) << c.in;
}

TEST(PathSplit, Table) {
    struct Case {
        const char* in;
        Parts out;
    } cases[] = {
        {"C:\\FILME\\DEMO.VSF", {"C:", "\\FILME\\", "DEMO", "VSF"}},
        {"C:DEMO", {"C:", "", "DEMO", ""}},
        {"DEMO.", {"", "", "DEMO", ""}},
        {"..\\DEMO.VSF", {"", "..\\", "DEMO", "VSF"}},
        {"C:\\A.B\\DEMO", {"C:", "\\A.B\\", "DEMO", ""}},
        {"c:/filme/verylongname", {"C:", "\\FILME\\", "VERYLONG", ""}},
        {"demo.txt", {"", "", "DEMO", "TXT"}},
        {"\\DEMO", {"", "\\", "DEMO", ""}},
        {"C:\\", {"C:", "\\", "", ""}},
        {"", {"", "", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.in), c.out) << c.in;
}

TEST(PathSplit, PartsAreCutToTheirCapacity) {
    EXPECT_EQ(split("C:\\FILME\\DEMO.VSF", 1).dir, "\\");
}

TEST(PathSplit, LeavesThePathAlone) {
    CountedString path(80, "c:/filme/demo.vsf");
    CountedString drive(2), dir(63), name(8), ext(3);
    player::path_split(path, drive, dir, name, ext);
    EXPECT_EQ(path, "c:/filme/demo.vsf");
}

TEST(PathSplit, WorksOnTheFirst63Characters) {
    std::string dirs;
    for (char c = 'A'; c <= 'F'; ++c) dirs += std::string(8, c) + "\\";
    // 57 characters before the name, so the cut falls inside it.
    Parts p = split("C:\\" + dirs + "GGGGGGGG.EXT");
    EXPECT_EQ(p, (Parts{"C:", "\\" + dirs, "GGGGGG", ""}));
}

TEST(PathJoin, WritesTheDotAlways) {
    // The result is used twice: the second join must replace the first text, not append to it.
    CountedString result(80);
    player::path_join(result, CountedString(2, "C:"), CountedString(63, "\\FILME\\"),
                      CountedString(8, "DEMO"), CountedString(3, ""));
    EXPECT_EQ(result, "C:\\FILME\\DEMO.");
    player::path_join(result, CountedString(2, ""), CountedString(63, ""), CountedString(8, "DEMO"),
                      CountedString(3, "VSF"));
    EXPECT_EQ(result, "DEMO.VSF");
}

TEST(PathJoin, StopsAtTheCapacity) {
    CountedString result(10);
    player::path_join(result, CountedString(2, "C:"), CountedString(63, "\\FILME\\"),
                      CountedString(8, "DEMO"), CountedString(3, "VSF"));
    EXPECT_EQ(result, "C:\\FILME\\D");
}

} // namespace
