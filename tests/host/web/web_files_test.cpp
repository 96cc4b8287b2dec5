/*
 * Builds small directory trees under the test's temp directory and checks which of them the lookup
 * accepts, given the directory of the program's binary.
 */
#include "host/web/web_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The files are empty, so the lookup can only be going by their presence.
void put_web_files(const fs::path& dir, bool with_film_page = true) {
    fs::create_directories(dir);
    for (const char* f : {host::kWebProgram, host::kWebSitePage, host::kWebFilmPage})
        if (with_film_page || f != host::kWebFilmPage) std::ofstream(dir / f) << "";
}

TEST(WebFiles, FoundInTheBuildTreeOrInstalledAndOnlyWhole) {
    fs::path root = fs::path(::testing::TempDir()) / "web_files_test";
    // Files left by an earlier run could satisfy the lookups that must fail.
    fs::remove_all(root);
    put_web_files(root / "bin" / "web");
    EXPECT_EQ(host::find_web_files(root / "bin"), root / "bin" / "web");

    fs::path installed = root / "usr" / "share" / "praesentationswerkzeuge" / "web";
    put_web_files(installed);
    fs::create_directories(root / "usr" / "bin");
    // usr/bin holds no web directory itself, so the answer has to come from the share directory
    // beside it.
    EXPECT_EQ(host::find_web_files(root / "usr" / "bin"), installed);

    // An older web build without the film's page is no web build for vsf.
    put_web_files(root / "old" / "web", false);
    EXPECT_EQ(host::find_web_files(root / "old"), std::nullopt);
    EXPECT_EQ(host::find_web_files(root), std::nullopt);
}

} // namespace
