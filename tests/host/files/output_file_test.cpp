/*
 * Checks on the real file system that output files and folders appear complete on success and
 * leave no partial result when they fail or are abandoned. The tests work in an emptied folder of
 * their own and compare contents, mode bits and directory entries, the last of which shows a
 * temporary left behind. Running out of room is staged in a forked child that sends its error text
 * back through a pipe, so the size limit does not touch the test process.
 */
#include "host/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder of the running test's own.
std::string test_dir() {
    // There is a current test only while one runs, so this must be called from a test body.
    // Process id and test name keep parallel runs apart. A second call in the same test would
    // empty the first folder.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(testing::TempDir()) /
                         ("host_files_" + std::to_string(getpid()) + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A path that cannot be opened yields an empty string, so a missing file and an empty one look
// alike here.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // Directory order is unspecified; sorting allows comparison with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

// What happens when the disk takes no more than `limit` bytes of a file:
// the error text, in a child with RLIMIT_FSIZE, whose writes then fail with
// EFBIG as on a full disk.
std::string write_with_room(const std::string& path, const std::string& data, rlim_t limit) {
    int pipefd[2];
    EXPECT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        // The default action of SIGXFSZ kills the process; once it is ignored, the write returns
        // an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        const std::string e = host::write_output_file(path, data);
        (void)!::write(pipefd[1], e.data(), e.size());
        // _exit skips exit handlers and stream flushing, which the child would otherwise repeat
        // with state inherited from the test process.
        _exit(0);
    }
    // The parent has to close its own write end, or the read loop below would never see the end of
    // the pipe.
    close(pipefd[1]);
    std::string e;
    char buf[256];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) e.append(buf, size_t(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal fails here, so it cannot pass for one that merely returned an
    // empty error.
    EXPECT_TRUE(WIFEXITED(status));
    return e;
}

TEST(OutputFile, AppearsWholeWithTheModeANewFileGets) {
    const std::string dir = test_dir(), path = dir + "/out.txt";
    // With this umask a new file gets 0666 & ~027 = 0640. The umask belongs to the whole process,
    // hence it is put back at once.
    const mode_t old = umask(027);
    EXPECT_EQ(host::write_output_file(path, "eins\n"), "");
    umask(old);
    EXPECT_EQ(contents(path), "eins\n");
    EXPECT_EQ(mode_of(path), 0640u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, ReplacesAFileKeepingItsModeAndALinkKeepsPointing) {
    const std::string dir = test_dir(), path = dir + "/out.txt", link = dir + "/link.txt";
    std::ofstream(path) << "alt";
    // chmod ignores the umask, so the mode is exactly 0664. Under the common umask 022 a newly
    // created file would have 0644, which exposes a replacement that loses the mode.
    chmod(path.c_str(), 0664);
    fs::create_symlink("out.txt", link);
    EXPECT_EQ(host::write_output_file(link, "neu"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(path), "neu");
    EXPECT_EQ(mode_of(path), 0664u);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"link.txt", "out.txt"}));
}

TEST(OutputFile, AFailedWriteLeavesNothingAndTheOldFileAsItWas) {
    const std::string dir = test_dir(), fresh = dir + "/fresh.bin", kept = dir + "/kept.bin";
    std::ofstream(kept) << "alt";
    // 1 MiB against 64 KiB of room makes the write break off part-way rather than at the start.
    const std::string big(1 << 20, 'x');
    for (const std::string& path : {fresh, kept}) {
        const std::string e = write_with_room(path, big, 64 * 1024);
        EXPECT_EQ(e, "cannot write " + path + ": File too large");
    }
    EXPECT_EQ(entries(dir), std::vector<std::string>{"kept.bin"});
    EXPECT_EQ(contents(kept), "alt");
}

TEST(OutputFile, RefusesWhatIsNoFileAndANameInNoFolder) {
    const std::string dir = test_dir();
    const std::string fifo = dir + "/fifo", sub = dir + "/sub";
    // Opening a FIFO for writing normally blocks until a reader comes, so the refusal has to
    // happen before such an open or the test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(sub);
    EXPECT_EQ(host::write_output_file(fifo, "x"),
              "cannot write " + fifo + ": it is a FIFO, not a file");
    EXPECT_EQ(host::write_output_file(sub, "x"), "cannot write " + sub + ": it is a folder");
    EXPECT_EQ(host::write_output_file(dir + "/none/x", "x"),
              "cannot write " + dir + "/none/x: No such file or directory");
    EXPECT_EQ(host::write_output_file(dir + "/\x1b]0;t\x07", "x").find('\x1b'), std::string::npos)
        << "a failing name is escaped";
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"\x1b]0;t\x07", "fifo", "sub"}));
}

TEST(OutputFile, WhatIsNotCommittedLeavesNothing) {
    const std::string dir = test_dir();
    {
        // The inner scope destroys the file without a commit, and that must remove the temporary;
        // the final check expects an empty folder.
        host::OutputFile f(dir + "/half.bin");
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("half"));
        EXPECT_EQ(entries(dir).size(), 1u) << "the temporary is beside it";
    }
    host::OutputFile g(dir + "/refused.bin");
    ASSERT_TRUE(g.open());
    // After fail(), writes are refused and commit() reports the given reason.
    g.fail("the picture cannot be drawn");
    EXPECT_FALSE(g.write("x"));
    EXPECT_EQ(g.commit(), "cannot write " + dir + "/refused.bin: the picture cannot be drawn");
    EXPECT_TRUE(entries(dir).empty());
}

TEST(OutputFolder, AppearsWholeOrAddsItsFilesToAFolderThatHasSome) {
    const std::string dir = test_dir(), out = dir + "/frames";
    // Round 0 creates the folder and round 1 commits into the existing one, replacing 1.png ("r0"
    // becomes "r1").
    for (int round = 0; round < 2; ++round) {
        host::OutputFolder f(out + "/");
        ASSERT_TRUE(f.open());
        EXPECT_EQ(host::write_output_file(f.temp() + "/1.png", "r" + std::to_string(round)), "");
        // In round 0 the file is still missing and reads as empty; in round 1 it still holds "r0".
        EXPECT_NE(contents(out + "/1.png"), "r" + std::to_string(round)) << "not before the commit";
        // This file arrives between open and commit, and has to survive the commit.
        if (round == 1) std::ofstream(out + "/mine.txt") << "mine";
        EXPECT_EQ(f.commit(), "");
        EXPECT_EQ(contents(out + "/1.png"), "r" + std::to_string(round));
    }
    EXPECT_EQ(entries(out), (std::vector<std::string>{"1.png", "mine.txt"}));
    {
        // Dropped without a commit: "lost" must not reach 1.png, and no temporary folder may stay
        // beside "frames".
        host::OutputFolder f(out);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(host::write_output_file(f.temp() + "/1.png", "lost"), "");
    }
    EXPECT_EQ(contents(out + "/1.png"), "r1");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"frames"});
}

} // namespace
