// What a batch file sees of DOS's devices and of the walls of its drive.
#include "batch_rig.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The refused target follows this prefix just as the batch line wrote it, so SUB\COM1.TXT keeps
// its folder and extension.
const std::string kNoWrite = "In diese Datei läßt sich nicht schreiben: ";

// Stores the text last, over any T.BAT already in the rig, and hands back the screen alone; the
// exit code is dropped.
Lines run_batch(BatchRig& rig, const std::string& text) {
    rig.files["T.BAT"] = text;
    return rig.run({"T.BAT"}).screen;
}

TEST(BatchDevices, ExistTypeAndRedirectionSeeDevices) {
    BatchRig rig;
    rig.files["SUB/X.TXT"] = "x";
    rig.files["A.TXT"] = "a";
    // NUL exists in a folder that exists, with or without an extension. SUB\NUL holds, while
    // NIX\NUL and A.TXT\NUL do not: one folder is absent, the other name is a file.
    Lines screen = run_batch(rig, "@ECHO OFF\n"
                                  "IF EXIST NUL ECHO nul\n"
                                  "IF EXIST SUB\\NUL ECHO sub\n"
                                  "IF EXIST NIX\\NUL ECHO nix\n"
                                  "IF EXIST A.TXT\\NUL ECHO datei\n"
                                  "IF EXIST SUB\\NUL.TXT ECHO nul.txt\n"
                                  "TYPE NUL\n"
                                  "TYPE SUB\\NUL\n"
                                  "ECHO weg > NUL.TXT\n"
                                  "ECHO drucker > PRN\n"
                                  "ECHO port >> LPT1\n"
                                  "ECHO seriell > SUB\\COM1.TXT\n"
                                  "ECHO aux > AUX\n"
                                  "ECHO schirm > CON.TXT\n"
                                  "ECHO ende\n");
    // Both TYPE lines and the ECHO to NUL.TXT add nothing here, so the refusal of PRN directly
    // follows nul.txt.
    EXPECT_EQ(screen, (Lines{"nul", "sub", "nul.txt", kNoWrite + "PRN", kNoWrite + "LPT1",
                             kNoWrite + "SUB\\COM1.TXT", kNoWrite + "AUX", "schirm", "ende"}));
    for (const char* n : {"NUL.TXT", "PRN", "LPT1", "SUB/COM1.TXT", "AUX", "CON.TXT"})
        EXPECT_FALSE(std::filesystem::exists(rig.dir / n)) << n << " is no host file";
}

TEST(BatchDevices, NothingOutsideTheDriveIsShownOrWritten) {
    BatchRig rig;
    // Lies beside the rig's folder rather than in it, so a batch file could get here just through
    // the links below or by climbing above the root.
    const auto outside = rig.dir.parent_path() / (rig.dir.filename().string() + "_anders");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "geheim.txt") << "GEHEIM\r\n";
    std::filesystem::create_symlink(outside / "geheim.txt", rig.dir / "link.txt");
    std::filesystem::create_symlink(outside, rig.dir / "anders");
    // A relative link target counts from the link's own folder, so this one leads to the parent of
    // the drive's root.
    std::filesystem::create_symlink("..", rig.dir / "oben");
    rig.files["SUB/DA.TXT"] = "da\r\n";
    // Climbing with .. stops at the root: ..\..\SUB\DA.TXT is still SUB\DA.TXT, whereas paths
    // through a link count as missing.
    Lines screen = run_batch(rig, "@ECHO OFF\n"
                                  "TYPE LINK.TXT\n"
                                  "TYPE ..\\..\\SUB\\DA.TXT\n"
                                  "TYPE ANDERS\\GEHEIM.TXT\n"
                                  "TYPE OBEN\\SUB\\DA.TXT\n"
                                  "ECHO boese >> LINK.TXT\n"
                                  "ECHO boese > ANDERS\\NEU.TXT\n"
                                  "CD ..\n"
                                  "CD ..\\..\n"
                                  "CD\n"
                                  "CD ANDERS\n"
                                  "CD\n"
                                  "IF EXIST LINK.TXT ECHO link da\n"
                                  "IF EXIST ANDERS\\NUL ECHO anders da\n");
    const std::string missing = "Diese Datei gibt es nicht: ";
    EXPECT_EQ(screen, (Lines{missing + "LINK.TXT", "da", missing + "ANDERS\\GEHEIM.TXT",
                             missing + "OBEN\\SUB\\DA.TXT", kNoWrite + "LINK.TXT",
                             kNoWrite + "ANDERS\\NEU.TXT", "D:\\",
                             "Diesen Ordner gibt es nicht: ANDERS", "D:\\"}));
    // Read directly on the host: an append that followed LINK.TXT would show up as extra bytes.
    std::ifstream in(outside / "geheim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "GEHEIM\r\n");
    EXPECT_FALSE(std::filesystem::exists(outside / "NEU.TXT"));
    // The checks above are EXPECTs, so a failed one still lets the test get to this removal.
    std::filesystem::remove_all(outside);
}

} // namespace
