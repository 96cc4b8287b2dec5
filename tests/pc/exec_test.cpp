/*
 * Runs programs from a machine's program table as DOS children and checks what their parent finds
 * afterwards. exec looks the name up, gives the child a prefix and command tail of its own, and
 * returns to the parent when the child ends. The tests then check the exit code, memory, file
 * handles and interrupt vectors. A thrown MachineHalt takes another path: it passes through the
 * waiting parents and ends the whole run.
 */
#include "pc/dos_dirs.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(ProgramTable, FindsAProgramByItsFileNameInAnyCase) {
    pc::ProgramTable t;
    int which = 0;
    t.add("waehle", [&](pc::Machine&) { which = 1; });
    t.add("VSPLAY", [&](pc::Machine&) { which = 2; });
    // Drive and folders are ignored, and one closing .EXE or .COM is dropped. WAEHLE.EXE.EXE still
    // has an extension left after that and is not found, nor is a name that is a letter short or
    // long.
    struct Case {
        const char* name;
        int found; // 0: not found
    } cases[] = {
        {"WAEHLE", 1},         {"waehle.exe", 1},
        {"Waehle.Com", 1},     {"C:\\BIN\\WAEHLE.EXE", 1},
        {"a:vsplay", 2},       {"TOOLS/VSPLAY", 2},
        {"WAEHLE.BAT", 0},     {"WAEHL", 0},
        {"WAEHLE.EXE.EXE", 0}, {"", 0},
        {"WAEHLEX", 0},
    };
    FakeHost host;
    pc::Machine m(host, test_config());
    for (const auto& c : cases) {
        which = 0;
        const pc::ProgramEntry* e = t.find(c.name);
        // An entry can't be compared by itself, so it is run and leaves its number in which.
        if (e) (*e)(m);
        EXPECT_EQ(which, c.found) << c.name;
    }
}

// The host is declared first because members are made in that order and the machine is built with
// it.
struct ExecTest : ::testing::Test {
    FakeHost host;
    pc::Machine m{host, test_config()};
};

TEST_F(ExecTest, ChildRunsWithItsTailAndHandsBackItsCode) {
    std::string seen;
    m.program_table.add("KIND", [&](pc::Machine& pcm) {
        seen = command_tail_of(pcm);
        // The cast keeps the low byte, so the code is 0x34.
        pcm.dos.terminate(uint8_t(0x1234));
    });
    int code = m.run([&](pc::Machine& pcm) {
        uint16_t own = pcm.dos.current_psp();
        auto r = pcm.dos.exec("kind.exe", " A B");
        ASSERT_TRUE(r.ok);
        // After the child's end the parent's prefix is the current one again, and with it the
        // parent's own, empty tail.
        EXPECT_EQ(pcm.dos.current_psp(), own);
        EXPECT_EQ(command_tail_of(pcm), "");
        EXPECT_EQ(pcm.dos.child_return_code(), 0x34);
        // DOS hands the code out once.
        EXPECT_EQ(pcm.dos.child_return_code(), 0);

        auto missing = pcm.dos.exec("NICHTDA", "");
        EXPECT_FALSE(missing.ok);
        // A missing program comes back as an error, and the parent runs on to its own terminate.
        EXPECT_EQ(missing.value, pc::doserr::kFileNotFound);
        pcm.dos.terminate(7);
    });
    EXPECT_EQ(seen, " A B");
    EXPECT_EQ(code, 7);
}

TEST_F(ExecTest, ChildBlocksAreFreedAndParentBlocksStay) {
    uint16_t child_block = 0, child_psp = 0;
    m.program_table.add("KIND", [&](pc::Machine& pcm) {
        child_psp = pcm.dos.current_psp();
        // Left allocated on purpose, so that the child's end has to free it.
        child_block = pcm.dos.allocate(0x100).value;
        // Returning without terminate is an end as well.
    });
    m.run([&](pc::Machine& pcm) {
        uint16_t before = pcm.dos_memory.largest_free();
        auto mine = pcm.dos.allocate(0x80);
        ASSERT_TRUE(mine.ok);
        // Measured with the parent's block taken. The same figure after exec shows that the
        // child's memory came back and the parent's block was not freed along with it.
        uint16_t with_mine = pcm.dos_memory.largest_free();
        ASSERT_TRUE(pcm.dos.exec("KIND", "").ok);
        EXPECT_NE(child_psp, pcm.dos.current_psp());
        // The child's block lies above its prefix in memory.
        EXPECT_GT(child_block, child_psp);
        EXPECT_EQ(pcm.dos_memory.largest_free(), with_mine);
        // The parent's own block is still its own: freeing it works once.
        EXPECT_TRUE(pcm.dos.free(mine.value).ok);
        EXPECT_FALSE(pcm.dos.free(mine.value).ok);
        EXPECT_EQ(pcm.dos_memory.largest_free(), before);
    });
}

TEST_F(ExecTest, ChildFilesAreClosedAndParentFilesStayOpen) {
    fs::path dir = fs::temp_directory_path() / ("exec_files_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "A";
    auto cfg = test_config();
    cfg.drives['D'] = dir.string();
    // The fixture's machine was built without D:, so it is set up again with the new
    // configuration.
    m.reset(cfg);
    const std::string path = "D:\\A.TXT";
    uint16_t child_handle = 0;
    m.program_table.add("KIND", [&](pc::Machine& pcm) {
        // Not closed here; the end of the child has to do it.
        child_handle = pcm.files.open(path, 0).value;
        pcm.dos.terminate(0);
    });
    m.run([&](pc::Machine& pcm) {
        auto mine = pcm.files.open(path, 0);
        ASSERT_TRUE(mine.ok);
        ASSERT_TRUE(pcm.dos.exec("KIND", "").ok);
        // The parent's handle is still open while the child runs, so the child gets another
        // number.
        EXPECT_NE(child_handle, mine.value);
        uint8_t b = 0;
        EXPECT_TRUE(pcm.files.read(mine.value, &b, 1).ok);
        EXPECT_EQ(b, 'A');
        // The close fails because the handle went with the child, while the parent's own can still
        // be closed.
        EXPECT_FALSE(pcm.files.close(child_handle).ok);
        EXPECT_TRUE(pcm.files.close(mine.value).ok);
    });
    fs::remove_all(dir);
}

TEST_F(ExecTest, BreakAndCriticalVectorsComeBackAndABreakShowsInTheCode) {
    m.program_table.add("KIND", [&](pc::Machine& pcm) {
        // The child leaves the vectors for program end, break and critical error bent. exec has to
        // put them back, or the parent's next break would go to an address of a program that is
        // gone.
        pcm.vectors.set(0x23, pc::FarPtr{0x1234, 0});
        pcm.vectors.set(0x24, pc::FarPtr{0x1234, 4});
        pcm.vectors.set(0x22, pc::FarPtr{0x1234, 8});
        pcm.dos.terminate(1);
    });
    m.program_table.add("BRICHT", [&](pc::Machine& pcm) {
        pcm.keyboard.ctrl_break();
        pcm.dos.check_break_in_char_io(); // the default INT 23h ends the program
        ADD_FAILURE() << "still running after the break";
    });
    m.program_table.add("UEBERGEHT", [&](pc::Machine& pcm) {
        // The break is noted but no call looks for it: the keyboard is read through the BIOS and
        // the version call does not check. It is therefore still pending when the parent goes on.
        pcm.keyboard.ctrl_break();
        EXPECT_EQ(pcm.keyboard.read(), 0) << "the word the break leaves, read through the BIOS";
        pcm.dos.version(); // BREAK OFF: no character I/O, no INT 23h
        pcm.dos.terminate(4);
    });
    m.run([&](pc::Machine& pcm) {
        auto before = pcm.vectors.snapshot();
        ASSERT_TRUE(pcm.dos.exec("KIND", "").ok);
        EXPECT_EQ(pcm.vectors.snapshot(), before);
        EXPECT_EQ(pcm.dos.child_return_code(), 0x0001);
        ASSERT_TRUE(pcm.dos.exec("BRICHT", "").ok);
        // The low byte is the exit code and the high byte the way the program ended. 1 there
        // stands for Ctrl-Break, so a child stopped by one gives 0x0100.
        EXPECT_EQ(pcm.dos.child_return_code(), 0x0100);
        ASSERT_TRUE(pcm.dos.exec("UEBERGEHT", "").ok);
        EXPECT_EQ(pcm.dos.child_return_code(), 0x0004);
        EXPECT_TRUE(pcm.dos.break_pending()) << "the parent is asked next";
    });
}

TEST_F(ExecTest, NestedChildrenAndAHaltUnwindThroughAll) {
    std::vector<uint16_t> psps;
    m.program_table.add("INNEN", [&](pc::Machine& pcm) {
        psps.push_back(pcm.dos.current_psp());
        // The exception leaves both children and the outermost program without returning to any of
        // them, and run hands back its 124.
        throw pc::MachineHalt{124};
    });
    m.program_table.add("AUSSEN", [&](pc::Machine& pcm) {
        psps.push_back(pcm.dos.current_psp());
        pcm.dos.allocate(0x200);
        pcm.dos.exec("INNEN", "");
        ADD_FAILURE() << "the halt came back";
    });
    uint16_t free_before = m.dos_memory.largest_free();
    int code = m.run([&](pc::Machine& pcm) {
        psps.push_back(pcm.dos.current_psp());
        pcm.dos.exec("AUSSEN", "");
    });
    EXPECT_EQ(code, 124);
    // The order is parent, AUSSEN, INNEN, so comparing neighbours shows that each child had a
    // prefix unlike its parent's.
    ASSERT_EQ(psps.size(), 3u);
    EXPECT_NE(psps[1], psps[0]);
    EXPECT_NE(psps[2], psps[1]);
    EXPECT_EQ(m.dos.current_psp(), psps[0]);
    // AUSSEN never freed its block, so the way out through the exception has to clean up as a
    // normal end does.
    EXPECT_EQ(m.dos_memory.largest_free(), free_before);
}

} // namespace

namespace {

TEST(ExecReset, AResetForgetsPspAndFoldersButKeepsTheProgramTable) {
    FakeHost host;
    fs::path dir = fs::temp_directory_path() / ("exec_reset_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    auto cfg = test_config();
    cfg.drives['C'] = dir.string();
    pc::Machine m(host, cfg);
    uint16_t root = m.dos.current_psp();
    std::string start_dir = m.files.current_dir(2);
    EXPECT_EQ(start_dir, dir.string());
    int runs = 0;
    m.program_table.add("KIND", [&](pc::Machine& pcm) {
        ++runs;
        // The name is relative to C:'s current folder. It works in the second run only if the
        // reset has gone back to the start folder.
        ASSERT_EQ(pc::dos_change_dir(pcm, "SUB"), 0);
        pcm.dos.allocate(0x40);
        // A halt leaves the machine in the middle of the child.
        throw pc::MachineHalt{1};
    });
    m.run([](pc::Machine& pcm) { pcm.dos.exec("KIND", ""); });
    // The halt alone does not undo the change of folder; the reset below does.
    EXPECT_EQ(m.files.current_dir(2), (dir / "sub").string());

    m.reset(cfg);
    EXPECT_EQ(m.dos.current_psp(), root);
    EXPECT_EQ(m.files.current_dir(2), start_dir);
    int code = m.run([](pc::Machine& pcm) {
        pcm.dos.exec("kind.com", "");
        pcm.dos.terminate(5);
    });
    // KIND halts the machine again with 1, so the terminate with 5 is not reached. Together with
    // the second count this shows that the program was still in the table.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(runs, 2);
    fs::remove_all(dir);
}

} // namespace
