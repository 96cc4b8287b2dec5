/*
 * Checks pc::HostRoot, which opens paths below one host folder and refuses those that leave it by
 * a link. The fixture builds a tree with links of many kinds and a file outside that must stay
 * untouched. There are two ways in, open and open_by_walk, and the tests hold both to the same
 * results. They return a descriptor, which the caller must close, or a negative errno.
 */
#include "pc/host_root.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A presentation's folder with links of every kind, and a secret beside it.
struct HostRootTest : ::testing::Test {
    fs::path top, root;

    void SetUp() override {
        top = fs::temp_directory_path() /
              ("hostroot_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(top);
        root = top / "vortrag";
        fs::create_directories(root / "sub" / "tief");
        std::ofstream(top / "geheim.txt") << "geheim";
        std::ofstream(root / "inside.txt") << "inside";
        std::ofstream(root / "sub" / "tief" / "deep.txt") << "deep";
        // A relative target is stored as written and is resolved from the folder that holds the
        // link, not from where the test runs.
        auto link = [&](const fs::path& target, const char* name) {
            fs::create_symlink(target, root / name);
        };
        link("inside.txt", "in_rel");
        link(root / "sub" / "tief" / "deep.txt", "in_abs");
        link("sub", "in_dir");
        // The path goes down into sub and up again but does not leave the root, so it has to work.
        link("sub/../inside.txt", "in_updown");
        link("../geheim.txt", "out_rel");
        link(top / "geheim.txt", "out_abs");
        link("..", "out_dir");
        // The target does not exist, so opening it with O_CREAT through the link would make a new
        // file outside.
        link("../nichts.txt", "out_dangling");
        // It points at itself, so following it has no end and must give ELOOP.
        link("in_loop", "in_loop");
        // The kernel resolves this link to the process's current folder by itself, not by reading
        // a path text.
        link("/proc/self/cwd", "out_magic");
        fs::create_symlink("../../geheim.txt", root / "sub" / "out_deep");
        fs::create_symlink("../inside.txt", root / "sub" / "in_up");
        fs::create_symlink(top, root / "sub" / "tief" / "out_far");
    }
    void TearDown() override { fs::remove_all(top); }

    // The file's bytes, or "-errno".
    static std::string read_through(int fd) {
        // A failed open arrives as a negative errno and is turned into text, so one string
        // comparison covers both contents and errors.
        if (fd < 0) return "-" + std::to_string(-fd);
        char buf[32];
        ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        return n < 0 ? "-read" : std::string(buf, size_t(n));
    }
};

TEST_F(HostRootTest, LinksInsideAreFollowedLinksOutAreRefusedAtAnyDepth) {
    // Leaving the root for a single step is enough to be refused: out_dir/vortrag/inside.txt ends
    // at a file inside and still gives EXDEV. A name that is just missing gives ENOENT instead.
    struct Case {
        const char* path;
        std::string got;
    } cases[] = {
        {"inside.txt", "inside"},
        {"in_rel", "inside"},
        {"in_abs", "deep"},
        {"in_dir/tief/deep.txt", "deep"},
        {"in_updown", "inside"},
        {"sub/in_up", "inside"},
        {"out_rel", "-" + std::to_string(EXDEV)},
        {"out_abs", "-" + std::to_string(EXDEV)},
        {"out_dir/geheim.txt", "-" + std::to_string(EXDEV)},
        {"out_dir/vortrag/inside.txt", "-" + std::to_string(EXDEV)},
        {"sub/out_deep", "-" + std::to_string(EXDEV)},
        {"sub/tief/out_far/geheim.txt", "-" + std::to_string(EXDEV)},
        {"in_dir/out_deep", "-" + std::to_string(EXDEV)},
        {"out_magic/geheim.txt", "-" + std::to_string(EXDEV)},
        {"nichts.txt", "-" + std::to_string(ENOENT)},
        {"in_loop", "-" + std::to_string(ELOOP)},
    };
    pc::HostRoot r(root.string());
    ASSERT_EQ(r.error(), 0);
    for (const auto& c : cases) {
        // The kernel's openat2 and the walk where it is missing agree.
        EXPECT_EQ(read_through(r.open(c.path, O_RDONLY)), c.got) << c.path;
        EXPECT_EQ(read_through(r.open_by_walk(c.path, O_RDONLY)), c.got) << c.path << " (walk)";
    }
}

TEST_F(HostRootTest, NothingIsMadeOutsideThroughALink) {
    pc::HostRoot r(root.string());
    for (bool walk : {false, true}) {
        // Both ways are asked to create through the dangling link. The error alone is not enough,
        // so the test also checks that no file appeared.
        int fd = walk ? r.open_by_walk("out_dangling", O_RDWR | O_CREAT | O_TRUNC, 0666)
                      : r.open("out_dangling", O_RDWR | O_CREAT | O_TRUNC, 0666);
        EXPECT_EQ(fd, -EXDEV) << walk;
        EXPECT_FALSE(fs::exists(top / "nichts.txt")) << walk;
        // O_TRUNC would empty the file outside already at the open, which is why its text is read
        // back after the loop.
        fd = walk ? r.open_by_walk("out_abs", O_WRONLY | O_TRUNC)
                  : r.open("out_abs", O_WRONLY | O_TRUNC);
        EXPECT_EQ(fd, -EXDEV) << walk;
    }
    std::ifstream in(top / "geheim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "geheim");

    // Creating through a link that stays inside is allowed, and the new file appears in sub, the
    // folder the link leads to.
    int fd = r.open_by_walk("in_dir/neu.txt", O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(fs::exists(root / "sub" / "neu.txt"));
}

TEST_F(HostRootTest, TheRootItselfAndAMissingRoot) {
    pc::HostRoot r(root.string());
    // The empty path means the root folder itself.
    int fd = r.open("", O_RDONLY | O_DIRECTORY);
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
    // A missing root does not stop the constructor. error keeps ENOENT, and a later open fails
    // with the same number negated.
    pc::HostRoot gone((top / "fehlt").string());
    EXPECT_EQ(gone.error(), ENOENT);
    EXPECT_EQ(gone.open("x", O_RDONLY), -ENOENT);
}

} // namespace
