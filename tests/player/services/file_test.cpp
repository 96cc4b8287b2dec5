/*
 * Checks the player's file calls on a machine whose drive C: is a temporary host folder. The paths
 * given are normalised and checked before DOS sees them. A failure returns -1 and leaves an error
 * code and a short info string, which file_report passes on to the error window. Both stay in
 * place until the next failure, so they mean something only after a failed call.
 */
#include "player/services/file.h"

#include "tests/player/player_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using player::CountedString;

// Room for 80 characters, so that the limit of 63 is met in file_open and not here.
CountedString path(std::string_view s) {
    return CountedString(80, s);
}

// Drive C: is a folder of the test's own, with FILME\DEMO.VSF in it.
class FileLayer : public ::testing::Test {
  protected:
    fs::path root;

    void SetUp() override {
        // A writable array, because mkdtemp puts the folder's real name in place of the X's.
        char tmpl[] = "/tmp/file_layer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        fs::create_directory(root / "filme");
        std::ofstream(root / "filme" / "demo.vsf", std::ios::binary) << "0123456789";
        std::ofstream(root / "x.vsf", std::ios::binary) << "x";
    }
    void TearDown() override { fs::remove_all(root); }

    // With one floppy drive by default, A: exists without a diskette and B: does not exist.
    pc::MachineConfig config(int floppies = 1) {
        pc::MachineConfig cfg = PlayerRig::config();
        cfg.drives['C'] = root.string();
        cfg.floppies = floppies;
        return cfg;
    }
};

TEST_F(FileLayer, OpensReadsSeeksAndCloses) {
    PlayerRig rig("", config());
    rig.run([&](pc::Machine& m) {
        // Slashes, lower case and the stray blank are all accepted.
        int16_t h = player::file_open(m, path("c:/filme/ demo.vsf"), 0);
        ASSERT_GE(h, 0);
        pc::FarPtr buf{0x2000, 0};
        EXPECT_EQ(player::file_read(m, h, buf, 4), 4);
        EXPECT_EQ(m.mem.read8(buf), '0');
        EXPECT_EQ(m.mem.read8(buf + 3), '3');
        EXPECT_EQ(player::file_seek(m, h, 8), 0);
        // Two of the ten bytes are left after offset 8, so a short read returns their number. The
        // read after it, at the end of the file, returns 0 and not an error.
        EXPECT_EQ(player::file_read(m, h, buf, 100), 2);
        EXPECT_EQ(m.mem.read8(buf), '8');
        EXPECT_EQ(player::file_read(m, h, buf, 100), 0);
        EXPECT_EQ(player::file_close(m, h), 0);
    });
}

TEST_F(FileLayer, PathsOf64CharactersFailBeforeDos) {
    PlayerRig rig("", config());
    rig.run([&](pc::Machine& m) {
        // The blanks go in normalising; what DOS would see exists.
        std::string name = "c:/x.vsf";
        // The length is measured before the blanks are removed: 8 characters and 55 blanks make 63
        // and pass, while one more blank fails although the name left over is the same.
        int16_t h = player::file_open(m, path(name + std::string(63 - name.size(), ' ')), 0);
        EXPECT_GE(h, 0);
        player::file_close(m, h);

        EXPECT_EQ(player::file_open(m, path(name + std::string(64 - name.size(), ' ')), 0), -1);
        // The code is set without a call to DOS, and the info is still built from the normalised
        // path.
        EXPECT_EQ(player::file_last_error(m), 123);
        EXPECT_EQ(player::file_info(m), "C:/X.VSF");
    });
}

TEST_F(FileLayer, DriveChecks) {
    struct Case {
        int floppies;
        const char* path;
        uint16_t code;
        const char* info;
    } cases[] = {
        {0, "B:DEMO.VSF", 15, "B:"},
        {1, "b:\\filme\\demo.vsf", 15, "B:"},
        // Asked of DOS: a floppy drive without a diskette.
        {2, "B:DEMO.VSF", 21, "B:/DEMO.VSF"},
        {1, "A:DEMO.VSF", 21, "A:/DEMO.VSF"},
        {1, "E:DEMO.VSF", 15, "E:/DEMO.VSF"},
    };
    // A missing B: is refused early, with just the drive as info. The other cases fail in DOS and
    // carry the file name too, which is how the test tells the two ways apart.
    for (const auto& c : cases) {
        PlayerRig rig("", config(c.floppies));
        rig.run([&](pc::Machine& m) {
            EXPECT_EQ(player::file_floppies(m), c.floppies);
            EXPECT_EQ(player::file_open(m, path(c.path), 0), -1) << c.path;
            EXPECT_EQ(player::file_last_error(m), c.code) << c.path;
            EXPECT_EQ(player::file_info(m), c.info) << c.path;
        });
    }
}

TEST_F(FileLayer, FloppyCountFromTheEquipmentWord) {
    // Zero is a case of its own: the equipment word has one bit for having floppy drives at all,
    // and its two-bit count starts at one.
    for (int n : {0, 1, 2, 3, 4}) {
        PlayerRig rig("", config(n));
        EXPECT_EQ(player::file_floppies(rig.m), n);
    }
}

// The info is the drive, a slash and the file name cut to eight and three characters; folders are
// left out. A name without an extension keeps its dot, so "demo" gives "DEMO.", and a path without
// a drive gets the current one.
TEST_F(FileLayer, InfoStringOfAFailedOpen) {
    fs::create_directory(root / "other");
    struct Case {
        const char* path;
        uint16_t code;
        const char* info;
    } cases[] = {
        {"DEMO.VSF", 2, "C:/DEMO.VSF"},
        {"c:/filme/nix.vsf", 2, "C:/NIX.VSF"},
        {"c:\\keiner\\demo.vsf", 3, "C:/DEMO.VSF"},
        {"demo", 2, "D:/DEMO."},
        {"d:verylongname.text", 2, "D:/VERYLONG.TEX"},
    };
    pc::MachineConfig cfg = config();
    cfg.drives['D'] = (root / "other").string();
    for (const auto& c : cases) {
        PlayerRig rig("", cfg);
        rig.run([&](pc::Machine& m) {
            // DOS counts drives from 0 for A:, so 3 is D:.
            if (c.info[0] == 'D') m.dos.set_current_disk(3);
            EXPECT_EQ(player::file_open(m, path(c.path), 0), -1) << c.path;
            EXPECT_EQ(player::file_last_error(m), c.code) << c.path;
            EXPECT_EQ(player::file_info(m), c.info) << c.path;
        });
    }
}

TEST_F(FileLayer, FailuresOfHandleCallsLeaveNoInfo) {
    PlayerRig rig("", config());
    rig.run([&](pc::Machine& m) {
        // Fails on purpose, so that there is an info string for the failed close to clear.
        player::file_open(m, path("DEMO.VSF"), 0);
        EXPECT_EQ(player::file_close(m, 99), -1);
        EXPECT_EQ(player::file_last_error(m), 6);
        EXPECT_TRUE(player::file_info(m).empty());
        EXPECT_EQ(player::file_read(m, 99, {0x2000, 0}, 1), -1);
        EXPECT_EQ(player::file_seek(m, 99, 0), -1);
        EXPECT_EQ(player::file_last_error(m), 6);

        // Success changes neither.
        player::file_open(m, path("NIX"), 0);
        int16_t h = player::file_open(m, path("c:\\filme\\demo.vsf"), 0);
        EXPECT_GE(h, 0);
        // The successful open leaves the code and info of the failed one before it.
        EXPECT_EQ(player::file_last_error(m), 2);
        EXPECT_EQ(player::file_info(m), "C:/NIX.");
        player::file_close(m, h);
    });
}

TEST_F(FileLayer, ResultCodes) {
    PlayerRig rig("", config());
    rig.run([&](pc::Machine& m) {
        int16_t r = player::file_open(m, path("DEMO.VSF"), 0);
        EXPECT_EQ(player::file_result_code(m, r), 2);
        EXPECT_EQ(player::file_result_code(m, 0), 0);
        // Even a positive result gives the last error here; only 0 gives 0. file_report differs
        // and takes a positive result as success.
        EXPECT_EQ(player::file_result_code(m, 7), 2);
    });
}

TEST_F(FileLayer, ReportShowsNothingForSuccess) {
    PlayerRig rig("", config());
    rig.run([&](pc::Machine& m) {
        // Leaves error 2 on record, so the silence that follows comes from the result passed in
        // and not from a lack of errors.
        player::file_open(m, path("DEMO.VSF"), 0);
        fill_pattern(m);
        Screen before = screen_of(m);
        EXPECT_EQ(player::file_report(m, 0, player::CHOICE_ABORT_EXIT), 0);
        EXPECT_EQ(player::file_report(m, 5, player::CHOICE_ABORT_EXIT), 0);
        EXPECT_TRUE(screen_of(m).same_cells(before));
    });
    EXPECT_TRUE(rig.host.beeps().empty());
}

TEST_F(FileLayer, ReportOfAMissingFile) {
    PlayerRig rig("a@1000", config());
    int code = rig.run([&](pc::Machine& m) {
        int16_t r = player::file_open(m, path("DEMO.VSF"), 0);
        // Takes the code and info from the failed open, so the window reads the same as one opened
        // directly with code 2 and "C:/DEMO.VSF".
        player::file_report(m, r, player::CHOICE_ABORT_EXIT);
        ADD_FAILURE() << "file_report returned";
    });
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(rig.host.waits.empty());
    EXPECT_EQ(rig.host.waits.back().text(21, 12, 39), "Fehler: Datei C:DEMO.VSF nicht gefunden");
}

} // namespace
