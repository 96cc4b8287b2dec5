// The three programs one after the other on one PC under the interpreter:
// what one leaves (keys typed ahead, the screen, the vectors) the next finds.
#include "apps/common/programs.h"
#include "batch_rig.h"

#include <gtest/gtest.h>

#include <array>

namespace {

namespace fs = std::filesystem;

struct Probe {
    std::vector<uint64_t> times_us;
    std::vector<std::array<pc::FarPtr, 256>> vectors;
};
Probe* g_probe = nullptr;

// UHR notes the time and the vector table when it runs.
void probe_program(pc::Machine& m) {
    g_probe->times_us.push_back(m.now_us());
    g_probe->vectors.push_back(m.vectors.snapshot());
}

struct CarryOverTest : ::testing::Test {
    BatchRig rig;
    Probe probe;
    void SetUp() override {
        g_probe = &probe;
        for (const auto& e : fs::directory_iterator(DEMO_DIR))
            if (e.is_regular_file()) fs::copy_file(e.path(), rig.dir / e.path().filename());
        rig.programs = {{"UHR", probe_program}};
    }
    void TearDown() override { g_probe = nullptr; }
    BatchRig::Result run(const std::string& batch) {
        rig.files["T.BAT"] = batch;
        return rig.run({"T"}, apps::install_programs);
    }
};

TEST_F(CarryOverTest, AKeyTypedInTheFilmsLastPauseAnswersTheNextPrompt) {
    // Esc stops the film; the player rests a second before it ends, and the
    // n typed then waits in the BIOS buffer for WAEHLE.
    rig.keys = "Esc@1000,n@1500";
    auto r = run("@ECHO OFF\nVSPLAY DEMO\nUHR\nWAEHLE JN\nIF ERRORLEVEL 2 ECHO nein\nUHR\n");
    EXPECT_EQ(r.screen, std::vector<std::string>{"nein"});
    ASSERT_EQ(probe.times_us.size(), 2u);
    EXPECT_GT(probe.times_us[0], 1'500'000u) << "the film ended before the key came";
    EXPECT_EQ(probe.times_us[1], probe.times_us[0]) << "WAEHLE waited instead of reading the key";
}

TEST_F(CarryOverTest, EveryVectorIsBackAfterEachProgram) {
    rig.keys = "Esc@500,Ctrl-Break@2000,j@3000,Esc@4000,Esc@7000";
    auto r = run("@ECHO OFF\nUHR\nVSPLAY DEMO\nUHR\nWAEHLE JN\nUHR\nWAEHLE JN\nUHR\n"
                 "DIASCHAU SHOW.TXT\nUHR\nVSPLAY DEMO\nUHR\n");
    EXPECT_EQ(r.code, 0);
    // The film the second time: it played until Esc.
    ASSERT_EQ(probe.vectors.size(), 6u);
    EXPECT_GE(probe.times_us[5], 7'000'000u);
    for (size_t i = 1; i < probe.vectors.size(); ++i)
        for (int n = 0; n < 256; ++n)
            EXPECT_EQ(probe.vectors[i][n], probe.vectors[0][n])
                << "after program " << i << ", INT " << n;
}

TEST_F(CarryOverTest, TheScreenAndTheCursorCarryOver) {
    auto r = run("@ECHO OFF\nECHO vorher\nWAEHLE\nECHO nachher\n");
    EXPECT_EQ(r.code, 0);
    // WAEHLE's help text stands where the interpreter's cursor was, and the
    // next line follows it.
    ASSERT_EQ(r.screen.size(), 13u);
    EXPECT_EQ(r.screen[0], "vorher");
    EXPECT_EQ(r.screen[1].rfind("WAEHLE.EXE    ", 0), 0u);
    EXPECT_EQ(r.screen[3], "Liest Zeichen von der Tastatur,");
    EXPECT_EQ(r.screen[12], "nachher");
}

TEST_F(CarryOverTest, TheCurrentFolderCarriesOver) {
    fs::create_directories(rig.dir / "VORTRAG");
    for (const char* f : {"show.txt", "titel.pcx", "farben.pcx", "diagramm.pcx", "ega.pcx"})
        fs::rename(rig.dir / f, rig.dir / "VORTRAG" / f);
    rig.keys = "Esc@100";
    // Without the CD the show file is not found, and the slideshow says so.
    auto r = run("@ECHO OFF\nCD VORTRAG\nDIASCHAU SHOW.TXT\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.screen, std::vector<std::string>{});
    r = run("@ECHO OFF\nDIASCHAU SHOW.TXT\n");
    EXPECT_EQ(r.screen, (std::vector<std::string>{"", "SHOW-Datei nicht gefunden"}));
}

} // namespace
