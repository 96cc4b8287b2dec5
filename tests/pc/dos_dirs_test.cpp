/*
 * Tests wildcard matching and the DOS directory and file calls against a real host directory
 * mounted as drive D. The fixture builds a small tree with names in mixed case, and the tests look
 * at it through DOS names and, after writing, through the host again. Current disk and directory
 * are state of the machine, so the order of calls within a test matters.
 */
#include "pc/dos_dirs.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A pattern without a dot asks for an empty extension: * takes README but not TITEL.PCX. A ? may
// stand for nothing at the end of a part, so TITEL? takes TITEL, while T? is too short for it. T*L
// must let the star run past the first L of TOLL.
TEST(DosWildcard, NameAndExtensionAreComparedApart) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.PCX", "TITEL.PCX", true},
        {"*.PCX", "TITEL.TXT", false},
        {"*.*", "A", true},
        {"*", "TITEL.PCX", false},
        {"*", "README", true},
        {"T*.P?X", "TITEL.PCX", true},
        {"T?.PCX", "TITEL.PCX", false},
        {"TITEL?.PCX", "TITEL.PCX", true},
        {"?????", "TITEL", true},
        {"TITEL.PCX", "TITEL.PCX", true},
        {"T*L.PCX", "TOLL.PCX", true},
        {"*.P*", "A.PIC", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

struct DosDirsTest : ::testing::Test {
    fs::path dir;
    FakeHost host;
    std::unique_ptr<pc::Machine> m;

    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's trees.
        dir = fs::temp_directory_path() /
              ("dosdirs_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Bilder");
        for (const char* n : {"titel.pcx", "farben.PCX", "show.txt"})
            std::ofstream(dir / "Bilder" / n) << n;
        // A directory with a file's extension: it matches *.PCX but may be listed only on request,
        // and it cannot be created as a file.
        fs::create_directories(dir / "Bilder" / "alt.pcx");
        auto cfg = test_config();
        cfg.drives['D'] = dir.string();
        m = std::make_unique<pc::Machine>(host, cfg);
    }
    void TearDown() override {
        // The machine goes before the tree that its drive D stands on.
        m.reset();
        fs::remove_all(dir);
    }
    std::string read_host(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DosDirsTest, FindGivesMatchingFilesSortedInShortForm) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\BILDER\\*.PCX"), (V{"FARBEN.PCX", "TITEL.PCX"}));
    // The third argument lets directories into the list.
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\BILDER\\*.PCX", true),
              (V{"ALT.PCX", "FARBEN.PCX", "TITEL.PCX"}));
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\BILDER\\S*.*"), (V{"SHOW.TXT"}));
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\BILDER\\*.GIF"), V{});
    // A missing directory gives an empty list, just as a pattern without matches does.
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\FEHLT\\*.*"), V{});
}

TEST_F(DosDirsTest, LongNamesAreFoundAndShownByTheirAliases) {
    fs::create_directories(dir / "Vorträge 2025");
    for (const char* n : {"vortrag-2024.vsf", "vortrag-2025.vsf", "demo.vsf"})
        std::ofstream(dir / "Vorträge 2025" / n) << n;
    using V = std::vector<std::string>;
    // The alias is the first six characters in capitals, then ~1, so ä becomes 8Eh. The two
    // vortrag files share VORTRA and are told apart by their numbers.
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\*.*", true), (V{"BILDER", "VORTR\x8E~1"}));
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\VORTR\x84~1\\*.VSF"),
              (V{"DEMO.VSF", "VORTRA~1.VSF", "VORTRA~2.VSF"}));
    // Drives count from A = 0, so 3 is D.
    m->dos.set_current_disk(3);
    EXPECT_EQ(pc::dos_change_dir(*m, "Vorträge 2025"), pc::doserr::kPathNotFound)
        << "UTF-8 is no DOS name";
    EXPECT_EQ(pc::dos_change_dir(*m, "VORTR\x84GE 2025"), 0) << "the long name in full";
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "VORTR\x8E~1");
}

TEST_F(DosDirsTest, ChangeDirMovesRelativeNames) {
    m->dos.set_current_disk(3);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "");
    EXPECT_EQ(pc::dos_change_dir(*m, "BILDER"), 0);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "BILDER");
    EXPECT_TRUE(m->files.exists("TITEL.PCX"));
    EXPECT_EQ(pc::dos_matching_names(*m, "*.TXT"), std::vector<std::string>{"SHOW.TXT"});
    EXPECT_EQ(pc::dos_change_dir(*m, "TITEL.PCX"), pc::doserr::kPathNotFound);
    EXPECT_EQ(pc::dos_change_dir(*m, "NIRGENDS"), pc::doserr::kPathNotFound);
    // Neither failed change, to a file or to a missing name, has moved the current directory.
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "BILDER");
    EXPECT_EQ(pc::dos_change_dir(*m, ".."), 0);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "");
    EXPECT_EQ(pc::dos_change_dir(*m, "\\BILDER\\ALT.PCX"), 0);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "BILDER\\ALT.PCX");
    EXPECT_EQ(pc::dos_change_dir(*m, "\\"), 0);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "");
    EXPECT_EQ(pc::dos_change_dir(*m, "D:\\BILDER\\"), 0);
    EXPECT_EQ(pc::dos_current_dir_text(*m, 3), "BILDER");
}

TEST_F(DosDirsTest, CreateCutsAnExistingFileAndMakesANewOneInUpperCase) {
    // The file held its own name, eight bytes; reading back just "neu" proves that the old
    // contents were cut. The lower-case host name stays.
    auto h = m->files.create("D:\\BILDER\\show.txt");
    ASSERT_TRUE(h.ok) << h.value;
    const uint8_t text[] = {'n', 'e', 'u'};
    auto w = m->files.write(h.value, text, 3);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.value, 3);
    EXPECT_TRUE(m->files.close(h.value).ok);
    EXPECT_EQ(read_host(dir / "Bilder" / "show.txt"), "neu");

    h = m->files.create("D:\\neu.txt");
    ASSERT_TRUE(h.ok) << h.value;
    m->files.close(h.value);
    EXPECT_TRUE(fs::exists(dir / "NEU.TXT"));

    // On failure the value holds the DOS error code instead of a handle. An existing directory
    // denies access; a wildcard, a missing directory and an unmounted drive all count as path not
    // found.
    struct Case {
        const char* path;
        uint16_t error;
    } bad[] = {{"D:\\FEHLT\\A.TXT", pc::doserr::kPathNotFound},
               {"D:\\BILDER\\ALT.PCX", pc::doserr::kAccessDenied},
               {"D:\\*.TXT", pc::doserr::kPathNotFound},
               {"Q:\\A.TXT", pc::doserr::kPathNotFound}};
    for (const auto& c : bad) {
        auto r = m->files.create(c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.value, c.error) << c.path;
    }
}

} // namespace
