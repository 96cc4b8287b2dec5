/*
 * Checks when pc::dos_folder_names hands out the list it already has and when it reads the folder
 * anew. The fixture makes a real folder, and set_modified moves its modification time into the
 * past so that the listing counts as settled. listed returns the shared list itself, so equal
 * pointers mean that it was kept. The last test looks at the same behaviour through a machine's
 * file calls.
 */
#include "pc/dos_folder_names.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct FolderNamesTest : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("foldernames_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "a.txt") << "a";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The folder's last change an hour back, or at `to` when given.
    void set_modified(std::optional<timespec> to = {}) {
        // utimensat takes two times, last access first and last change second; both get the same
        // value.
        timespec t[2];
        if (to) {
            t[0] = t[1] = *to;
        } else {
            clock_gettime(CLOCK_REALTIME, &t[0]);
            t[0].tv_sec -= 3600;
            t[1] = t[0];
        }
        ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), t, 0), 0);
    }
    timespec modified() const {
        struct stat st {};
        stat(dir.c_str(), &st);
        return st.st_mtim;
    }
    std::shared_ptr<const std::vector<pc::DosName>> listed() const {
        int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        // It starts at -1, so the check for 0 below also shows that the call did set it.
        int error = -1;
        auto l = pc::dos_folder_names(fd, &error);
        // The descriptor stays the caller's to close, and the list remains usable afterwards.
        close(fd);
        EXPECT_EQ(error, 0);
        return l;
    }
    std::vector<std::string> names() const {
        auto l = listed();
        std::vector<std::string> out;
        for (const auto& n : *l) out.push_back(n.short_name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(FolderNamesTest, ASettledListingIsKeptUntilTheFolderChanges) {
    set_modified();
    // Holding this pointer keeps the old list alive, so a new list can't turn up at the same
    // address and look like the old one.
    auto first = listed();
    EXPECT_EQ(listed(), first) << "listed again unchanged";

    std::ofstream(dir / "b.txt") << "b";
    EXPECT_EQ(names(), (Names{"A.TXT", "B.TXT"})) << "a file added";
    set_modified();
    fs::rename(dir / "b.txt", dir / "c.txt");
    EXPECT_EQ(names(), (Names{"A.TXT", "C.TXT"})) << "a file renamed";

    // A change in the same step of the file system's clock: the folder's
    // modification time stays as it was.
    set_modified();
    timespec before = modified();
    // Lists the folder while c.txt is still there, so that there is an old list which could
    // wrongly be used again.
    names();
    fs::remove(dir / "c.txt");
    set_modified(before);
    EXPECT_EQ(names(), (Names{"A.TXT"})) << "a file removed, the time set back";
}

TEST_F(FolderNamesTest, AFolderChangedOfLateIsListedAtEveryLookup) {
    // SetUp has only just made a file, so the folder's time is about now. Another change could
    // follow within the same clock step and leave that time unchanged, so such a list can't be
    // relied on.
    auto first = listed();
    EXPECT_NE(listed(), first);
}

TEST_F(FolderNamesTest, OpensSeeWhatTheHostAddsAndWhatTheyMake) {
    set_modified();
    FakeHost host;
    auto cfg = test_config();
    cfg.drives['D'] = dir.string();
    pc::Machine m(host, cfg);
    // This failed open has already looked at the folder without the file. The next open must not
    // go by that older view.
    EXPECT_FALSE(m.files.open("D:\\NEU.TXT", pc::dos_open::kRead).ok);
    std::ofstream(dir / "neu.txt") << "neu";
    auto h = m.files.open("D:\\NEU.TXT", pc::dos_open::kRead);
    ASSERT_TRUE(h.ok);
    m.files.close(h.value);

    // The same for a file the machine makes itself: the lookup that finds nothing comes first,
    // then create, and the name must be there at once.
    set_modified();
    EXPECT_FALSE(m.files.exists("D:\\EIGEN.TXT"));
    auto made = m.files.create("D:\\EIGEN.TXT");
    ASSERT_TRUE(made.ok);
    m.files.close(made.value);
    EXPECT_TRUE(m.files.exists("D:\\EIGEN.TXT"));
}

} // namespace
