#include "fake_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct DosFilesTest : ::testing::Test {
    fs::path dir;
    FakeHost host;
    std::unique_ptr<pc::Machine> m;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("dosfiles_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Filme");
        std::ofstream(dir / "Filme" / "verylongname.vsf") << "0123456789";
        std::ofstream(dir / "demo.vsf") << "abc";
        auto cfg = test_config();
        cfg.drives['D'] = dir.string();
        m = std::make_unique<pc::Machine>(host, cfg);
    }
    void TearDown() override {
        m.reset();
        fs::remove_all(dir);
    }
};

TEST_F(DosFilesTest, NamesMatchTheirShortForm) {
    auto h = m->files.open("D:\\FILME\\VERYLONG.VSF", 0);
    ASSERT_TRUE(h.ok) << h.value;
    uint8_t buf[16] = {};
    auto r = m->files.read(h.value, buf, 16);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), "0123456789");
    EXPECT_TRUE(m->files.close(h.value).ok);
    EXPECT_FALSE(m->files.close(h.value).ok);

    EXPECT_TRUE(m->files.exists("d:/filme/verylongname.vsf"));
    EXPECT_TRUE(m->files.exists("D:DEMO.VSF"));
    EXPECT_TRUE(m->files.exists("D:\\FILME\\..\\DEMO.VSF"));
    EXPECT_TRUE(m->files.exists("D:\\..\\..\\DEMO.VSF")) << ".. stops at the drive's root";
}

TEST_F(DosFilesTest, ErrorsAreDosCodes) {
    struct Case {
        const char* path;
        uint16_t error;
    } cases[] = {{"D:\\NOPE.VSF", 2},
                 {"D:\\NODIR\\DEMO.VSF", 3},
                 {"D:\\DEMO.VSF\\X", 3},
                 {"Q:\\DEMO.VSF", 15},
                 {"D:\\FILME", 5}};
    for (auto c : cases) {
        auto r = m->files.open(c.path, 0);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.value, c.error) << c.path;
    }
    EXPECT_EQ(m->files.open("D:\\DEMO.VSF", 3).value, 12);
    EXPECT_EQ(m->files.read(77, nullptr, 1).value, 6);
}

TEST_F(DosFilesTest, RelativePathsStartInTheHostsCurrentDirectory) {
    auto old = fs::current_path();
    fs::current_path(dir);
    FakeHost h2;
    pc::Machine here(h2, test_config());
    EXPECT_TRUE(here.files.exists("DEMO.VSF"));
    EXPECT_TRUE(here.files.exists("C:filme\\verylong.vsf"));
    std::string absolute = "C:" + (dir / "demo.vsf").string();
    EXPECT_TRUE(here.files.exists(absolute));
    fs::current_path(old);
}

TEST_F(DosFilesTest, SeekFromStartCurrentAndEnd) {
    auto h = m->files.open("D:\\FILME\\VERYLONG.VSF", 0).value;
    EXPECT_EQ(m->files.seek(h, 0, 2).position, 10u);
    EXPECT_EQ(m->files.seek(h, 4, 0).position, 4u);
    EXPECT_EQ(m->files.seek(h, 0, 1).position, 4u);
    EXPECT_EQ(m->files.seek(h, -3, 2).position, 7u);
    uint8_t b = 0;
    m->files.read(h, &b, 1);
    EXPECT_EQ(b, '7');
    EXPECT_FALSE(m->files.seek(h, 0, 3).ok);

    pc::FarPtr buf{0x2000, 0};
    m->files.seek(h, 0, 0);
    EXPECT_EQ(m->files.read(h, buf, 100).value, 10);
    EXPECT_EQ(m->mem.read8(buf + 9), '9');
}

TEST_F(DosFilesTest, HandlesRunOut) {
    int opened = 0;
    pc::DosFiles::Result r{true, 0};
    while ((r = m->files.open("D:\\DEMO.VSF", 0)).ok) ++opened;
    EXPECT_EQ(opened, 15);
    EXPECT_EQ(r.value, 4);
}

TEST_F(DosFilesTest, AnEmptyFloppyDriveIsACriticalError) {
    // DOS's own answer without a handler of the program's: fail.
    EXPECT_EQ(m->files.open("A:\\DEMO.VSF", 0).value, 83);

    int drive = -1, error = -1;
    m->vectors.set(0x24, m->vectors.add_handler([&](pc::IntCall& c) {
        drive = c.r.al();
        error = c.r.di & 0xFF;
        c.r.carry = true;
        c.r.ax = uint16_t(19 + error);
    }));
    EXPECT_EQ(m->files.open("A:\\DEMO.VSF", 0).value, 21);
    EXPECT_EQ(drive, 0);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(m->files.attributes("B:X").value, 21) << "B: is the same drive on one floppy";
}

TEST(DosFilesNoFloppy, DriveAIsInvalidWithoutFloppies) {
    FakeHost host;
    auto cfg = test_config();
    cfg.floppies = 0;
    pc::Machine m(host, cfg);
    EXPECT_EQ(m.files.open("A:\\X", 0).value, 15);
}

TEST(DosShortName, BringsNamesInto83Form) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"verylongname.vsf", "VERYLONG.VSF"},
                 {"VERYLONGNAME.TEXT", "VERYLONG.TEX"},
                 {"a.b.c", "A.BC"},
                 {"my film.vsf", "MYFILM.VSF"},
                 {"..", ".."},
                 {"\x84rger", "\x8eRGER"}};
    for (auto c : cases) EXPECT_EQ(pc::dos_short_name(c.in), c.out) << c.in;
}

} // namespace
