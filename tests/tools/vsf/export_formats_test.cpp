// The export formats' table: what picks a format, and the help it lists.
#include "tools/vsf/export_formats.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

// The ending is taken from the very end of the name, in small or capital letters: a.GIF picks
// .gif, while a.png.bak and a bare cast give null. A slash at the end picks the frames folder, and
// so does a folder that already exists. That one has to be created first, as its name has no
// ending to go by.
TEST(ExportFormats, TheOutputsNamePicksTheFormat) {
    const std::string folder = vsf_test::tmp("frames-folder");
    std::filesystem::create_directories(folder);
    const struct {
        std::string out;
        std::string_view ending; // empty: no format
    } cases[] = {
        {"a.cast", ".cast"}, {"a.GIF", ".gif"}, {"dir/a.png", ".png"}, {"out/", "/"},
        {folder, "/"},       {"a.txt", ""},     {"cast", ""},          {"a.png.bak", ""},
    };
    for (const auto& c : cases) {
        const vsf::ExportFormat* f = vsf::export_format_for(c.out);
        if (c.ending.empty()) {
            EXPECT_EQ(f, nullptr) << c.out;
        } else {
            ASSERT_NE(f, nullptr) << c.out;
            EXPECT_EQ(f->ending, c.ending) << c.out;
        }
    }
}

// The space after the ending makes the match a whole one, so that a longer ending in the help
// cannot stand in for a shorter.
TEST(ExportFormats, HelpListsEveryFormatOfTheTable) {
    const vsf_test::Run r = vsf_test::run_vsf("export --help");
    EXPECT_EQ(r.code, 0);
    for (const vsf::ExportFormat& f : vsf::export_formats()) {
        EXPECT_NE(r.out.find("OUT" + std::string(f.ending) + " "), std::string::npos)
            << f.ending << "\n"
            << r.out;
        EXPECT_NE(vsf::export_endings().find(f.ending), std::string::npos);
    }
}

} // namespace
