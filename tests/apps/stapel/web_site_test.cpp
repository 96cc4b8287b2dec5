/*
 * Checks that a show folder is turned into a web page: the program's web files are copied to the
 * output folder, and the batch file's folder goes into laufwerk.js as Base64 text beside the start
 * arguments. Each test builds its own tree under a temporary root, calls the code on it and reads
 * the written files back. The fixture supplies the web files; the show folder is filled by each
 * test that needs one.
 */
#include "apps/stapel/web_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and raw bytes as given. The temporary stream closes at the end of the
// statement, so the file is complete on return.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so a missing output shows up as a failed
// comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WebSiteTest : public ::testing::Test {
  protected:
    // Must stay declared before web and show, whose initialisers use it.
    fs::path root = fs::path(::testing::TempDir()) /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::path web = root / "web", show = root / "show";

    void SetUp() override {
        // Clears what an earlier run left, since nothing is removed afterwards; create_symlink
        // would throw on a link that already exists.
        fs::remove_all(root);
        put(web / "index.html", "<html>");
        put(web / "praesentation.js", "program");
    }
};

TEST_F(WebSiteTest, TheDriveHoldsTheFolderWithoutLinksOrTheSite) {
    put(show / "VORTRAG.BAT", "@ECHO OFF\r\n");
    put(show / "BILDER" / "A.PCX", std::string("\x0A\x05\x01\xFF", 4));
    put(root / "outside.txt", "secret");
    fs::create_symlink(root / "outside.txt", show / "LINK.TXT");
    // This link leads back to a parent of the show folder, so following it would come round to the
    // same files again.
    fs::create_directory_symlink(root, show / "OBEN");
    // The output folder lies inside the show folder here, so an earlier page must not be packed
    // into the new drive.
    put(show / "site" / "old.js", "an earlier page");
    auto r = apps::write_web_site({.web_files = web,
                                   .out = show / "site",
                                   .batch = (show / "VORTRAG.BAT").string(),
                                   .params = {}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files, 2);
    EXPECT_EQ(slurp(show / "site" / "index.html"), "<html>");
    EXPECT_EQ(slurp(show / "site" / "praesentation.js"), "program");
    // The whole text is compared, so the order of entries counts too, though directory iteration
    // promises none. The bytes 0A 05 01 give CgUB, and the lone FF gives /w==.
    EXPECT_EQ(slurp(show / "site" / "laufwerk.js"),
              "var praesentationLaufwerk = {\"args\": [\"stapel\", \"VORTRAG.BAT\"],\n"
              "\"files\": [\n"
              "[\"BILDER/A.PCX\", \"CgUB/w==\"],\n"
              "[\"VORTRAG.BAT\", \"QEVDSE8gT0ZGDQo=\"]]};\n");
}

TEST_F(WebSiteTest, WordsCannotLeaveTheirStrings) {
    put(show / "V.BAT", "");
    const std::vector<std::string> params = {"\"]};alert(1)</script>", "Größe", "\\"};
    auto r = apps::write_web_site({.web_files = web,
                                   .out = root / "out",
                                   .batch = (show / "V.BAT").string(),
                                   .params = params});
    ASSERT_TRUE(r.ok) << r.error;
    std::string drive = slurp(root / "out" / "laufwerk.js");
    EXPECT_NE(drive.find("[\"stapel\", \"V.BAT\", \"\\u0022]};alert(1)\\u003c/script\\u003e\", "
                         "\"Gr\\u00f6\\u00dfe\", \"\\u005c\"]"),
              std::string::npos)
        << drive;
}

TEST_F(WebSiteTest, Failures) {
    auto no_folder = apps::write_web_site({.web_files = web,
                                           .out = root / "out",
                                           .batch = (root / "nirgends" / "V.BAT").string(),
                                           .params = {}});
    EXPECT_FALSE(no_folder.ok);
    EXPECT_NE(no_folder.error.find("kein Ordner"), std::string::npos);
    put(show / "V.BAT", "");
    // The byte FF never occurs in valid UTF-8. The call must fail without leaving a laufwerk.js.
    const std::vector<std::string> params = {"\xFF"};
    auto bad_word = apps::write_web_site({.web_files = web,
                                          .out = root / "out",
                                          .batch = (show / "V.BAT").string(),
                                          .params = params});
    EXPECT_FALSE(bad_word.ok);
    EXPECT_FALSE(fs::exists(root / "out" / "laufwerk.js"));
}

TEST_F(WebSiteTest, FindsTheWebFilesInTheBuildTreeOrInstalled) {
    EXPECT_EQ(apps::find_web_files(root), web);
    fs::path installed = root / "usr" / "share" / "praesentationswerkzeuge" / "web";
    // Empty files are enough here: the search doesn't depend on their content.
    put(installed / "index.html", "");
    put(installed / "praesentation.js", "");
    fs::create_directories(root / "usr" / "bin");
    EXPECT_EQ(apps::find_web_files(root / "usr" / "bin"), installed);
    EXPECT_EQ(apps::find_web_files(show), std::nullopt);
}

} // namespace
