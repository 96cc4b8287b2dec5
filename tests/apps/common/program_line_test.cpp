/*
 * Checks how command words become DOS names and drives, against real files in a temporary folder.
 * The fixture builds the tree and makes one of its folders current, since relative words and drive
 * C depend on the current folder. One test translates words against a drive table that holds just
 * that folder; the others pass whole command lines with drive options.
 */
#include "apps/common/program_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string>;

// A presentation folder as the current folder, a folder beside it.
struct ProgramLineTest : ::testing::Test {
    fs::path top, here, old;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        top = fs::temp_directory_path() / ("program_line_" + std::to_string(::getpid()));
        fs::remove_all(top);
        here = top / "vortrag";
        fs::create_directories(here / "sub");
        fs::create_directories(top / "anders");
        // Names that collide in DOS: two share their first six letters and get ~1 and ~2, and two
        // differ just in case, so show.vsf becomes SHOW~1.VSF beside SHOW.VSF.
        for (const char* f : {"vortrag-2024.vsf", "vortrag-2025.vsf", "show.vsf", "SHOW.VSF",
                              "sub/Rede.vsf", "start.bat"})
            std::ofstream(here / f) << f;
        std::ofstream(top / "anders" / "x.vsf") << "x";
        old = fs::current_path();
        fs::current_path(here);
    }
    void TearDown() override {
        // Leave the folder before deleting the tree that contains it.
        fs::current_path(old);
        fs::remove_all(top);
    }
};

TEST_F(ProgramLineTest, WordsThatNameFilesBecomeTheirDosNames) {
    struct Case {
        Words utf8;
        std::string_view extension;
        Words dos;
    } cases[] = {
        {{"vortrag-2025.vsf"}, apps::kFilmExtension, {"VORTRA~2.VSF"}},
        {{"vortrag-2025"}, apps::kFilmExtension, {"VORTRA~2.VSF"}},
        {{"VORTRAG-2024.VSF"}, apps::kFilmExtension, {"VORTRA~1.VSF"}},
        {{"show"}, apps::kFilmExtension, {"SHOW~1.VSF"}},
        {{"SHOW"}, apps::kFilmExtension, {"SHOW.VSF"}},
        {{"sub/Rede.vsf", "-S3"}, apps::kFilmExtension, {"SUB\\REDE.VSF", "-S3"}},
        {{"./sub/rede"}, apps::kFilmExtension, {"SUB\\REDE.VSF"}},
        {{"start", "show"}, apps::kBatchExtension, {"START.BAT", "show"}},
        {{"nix", "C:\\FILME\\DEMO", ".", ".."},
         apps::kFilmExtension,
         {"nix", "C:\\FILME\\DEMO", ".", ".."}},
        {{"sub/"}, {}, {"SUB"}},
    };
    // Each case starts with a new drive table; one drive at the end shows that no word made the
    // translation add another.
    for (const auto& c : cases) {
        apps::Drives drives;
        apps::add_current_folder_as_c(drives);
        apps::CommandWords w = apps::dos_words(c.utf8, drives, c.extension);
        ASSERT_TRUE(w.ok());
        EXPECT_EQ(w.words, c.dos) << c.utf8[0];
        EXPECT_EQ(drives.size(), 1u) << c.utf8[0];
    }
}

// C is the current folder and D is taken by the option, so the folder of x.vsf gets E. The same
// file named without its extension stays as typed.
TEST_F(ProgramLineTest, AFileElsewhereComesOnTheNextFreeDrive) {
    apps::ProgramLine line = apps::program_line(
        Words{"--drive", "D=sub", "../anders/x.vsf", "../anders/x"}, apps::kFilmExtension);
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.words.words, (Words{"E:\\X.VSF", "../anders/x"}));
    EXPECT_EQ(line.drives['C'], fs::current_path().string());
    EXPECT_EQ(line.drives['D'], (here / "sub").string());
    EXPECT_EQ(line.drives['E'], fs::canonical(top / "anders").string());
}

TEST_F(ProgramLineTest, DriveOptions) {
    // An option for C replaces the current folder there.
    EXPECT_EQ(apps::program_line(Words{"--drive=C=sub", "x"}, {}).drives['C'],
              (here / "sub").string());
    EXPECT_EQ(apps::program_line(Words{"--drive"}, {}).error, "--drive needs a value");
    EXPECT_EQ(apps::program_line(Words{"--drive", "Q"}, {}).error,
              "--drive wants X=DIR, not \"Q\"");
    EXPECT_EQ(apps::program_line(Words{"--drive", "Q=fehlt"}, {}).error,
              "--drive: \"fehlt\" is not a folder");
    apps::ProgramLine later = apps::program_line(Words{"JN", "--drive", "D=sub"}, {});
    EXPECT_EQ(later.words.words, (Words{"JN", "--drive", "D=sub"})) << "only before the words";
}

} // namespace
