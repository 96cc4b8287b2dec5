/*
 * Drives the DOS file calls of a pc::Machine with DOS paths and compares the outcome with real
 * files in a temporary host folder. The fixture fills that folder and mounts it as drive D: before
 * the machine is built, because the drive table is handed to the constructor. A call answers with
 * an ok flag and a value, which is a handle or a byte count on success and a DOS error code on
 * failure. Handles from open or create go on to read, write, seek and close. The last tests check
 * how host names map to DOS names, partly without a machine.
 */
#include "pc/dos_dirs.h"
#include "pc/dos_names.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DosFilesTest : ::testing::Test {
    fs::path dir;
    FakeHost host;
    std::unique_ptr<pc::Machine> m;

    // The folder has to be filled and entered in the configuration before the machine is made from
    // it.
    void SetUp() override {
        // Tests of this binary and of other builds run at the same time:
        // the process id keeps their folders apart.
        dir = fs::temp_directory_path() /
              ("dosfiles_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut off may have left a folder of the same name. remove_all does nothing
        // when the path is missing.
        fs::remove_all(dir);
        fs::create_directories(dir / "Filme");
        // The stem has 12 characters, so DOS programs reach the file by the alias VERYLO~1.VSF.
        // Each digit equals its own offset, which lets a single byte read tell where the file
        // pointer was.
        std::ofstream(dir / "Filme" / "verylongname.vsf") << "0123456789";
        // The unnamed stream is destroyed at the end of the statement, so the text is written and
        // the file closed before the machine looks at it.
        std::ofstream(dir / "demo.vsf") << "abc";
        auto cfg = test_config();
        cfg.drives['D'] = dir.string();
        m = std::make_unique<pc::Machine>(host, cfg);
    }
    void TearDown() override {
        // The machine goes before its folder does, so that it does not outlive the drive it was
        // given.
        m.reset();
        fs::remove_all(dir);
    }
};

TEST_F(DosFilesTest, LongNamesAreReachedByAliasAndInFull) {
    // The alias is the first six characters of the stem, a tilde and a number, with the extension
    // kept.
    auto h = m->files.open("D:\\FILME\\VERYLO~1.VSF", 0);
    ASSERT_TRUE(h.ok) << h.value;
    uint8_t buf[16] = {};
    auto r = m->files.read(h.value, buf, 16);
    ASSERT_TRUE(r.ok);
    // 16 bytes are asked for and the file has 10: a short count at the end of the file is a
    // success, not an error.
    EXPECT_EQ(r.value, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), "0123456789");
    EXPECT_TRUE(m->files.close(h.value).ok);
    // The first close gave the handle back, so the same number is refused now.
    EXPECT_FALSE(m->files.close(h.value).ok);

    // Slashes and lower case are taken like backslashes and capitals, and the long host name works
    // beside the alias.
    EXPECT_TRUE(m->files.exists("d:/filme/verylongname.vsf"));
    // Without a backslash after the colon the name is relative to D:'s current folder, which is
    // the root at the start.
    EXPECT_TRUE(m->files.exists("D:DEMO.VSF"));
    EXPECT_TRUE(m->files.exists("D:\\FILME\\..\\DEMO.VSF"));
    EXPECT_TRUE(m->files.exists("D:\\..\\..\\DEMO.VSF")) << ".. stops at the drive's root";
}

TEST_F(DosFilesTest, ErrorsAreDosCodes) {
    // The code depends on which part of the path fails. A missing last name gives 2, a missing
    // folder or a file used as a folder gives 3, a letter without a drive gives 15, and a folder
    // opened as a file gives 5.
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
    // Modes 0, 1 and 2 mean read, write and both. 3 is no access mode and gives 12, although the
    // file exists.
    EXPECT_EQ(m->files.open("D:\\DEMO.VSF", 3).value, 12);
    // 77 was not handed out by any open, so the call ends with 6, invalid handle, and the null
    // buffer plays no part.
    EXPECT_EQ(m->files.read(77, nullptr, 1).value, 6);
}

TEST_F(DosFilesTest, CIsTheFolderThePcWasStartedIn) {
    auto old = fs::current_path();
    // The current folder belongs to the whole process, so it is changed just around the
    // constructor and put back at once. The lookups below still go to Filme, which shows that the
    // machine fixed C: while it was built.
    fs::current_path(dir / "Filme");
    FakeHost h2;
    pc::Machine here(h2, test_config());
    fs::current_path(old);
    // A name without a drive letter is looked up on C:.
    EXPECT_TRUE(here.files.exists("VERYLO~1.VSF"));
    EXPECT_TRUE(here.files.exists("C:\\verylongname.vsf"));
    // Two steps up from the root stay at the root, so this finds the file in Filme. By the same
    // rule demo.vsf, one host folder higher, is not found on the next line.
    EXPECT_TRUE(here.files.exists("..\\..\\VERYLO~1.VSF")) << ".. stops at C:'s root";
    EXPECT_FALSE(here.files.exists("..\\DEMO.VSF"));
    // The host path is read as folders below C:'s root. The first of them does not exist there,
    // hence 3, path not found, even though the host has the file.
    EXPECT_EQ(here.files.open(("C:" + (dir / "demo.vsf").string()).c_str(), 0).value, 3)
        << "a host path is no DOS name";
    EXPECT_EQ(here.files.open("C:/etc/passwd", 0).value, 3);
    EXPECT_EQ(pc::dos_change_dir(here, ".."), 0);
    // Drives count from 0 for A:, so 2 is C:. Going up from the root reports success and leaves
    // the folder as it was.
    EXPECT_EQ(here.files.current_dir(2), (dir / "Filme").string());
}

TEST_F(DosFilesTest, LinksOutOfTheDriveAreDeniedLinksInsideWork) {
    // This file lies beside the drive's folder, not in it, so TearDown does not remove it and the
    // test has to do so itself at the end.
    std::ofstream(dir / ".." / ("geheim_" + std::to_string(::getpid()))) << "geheim";
    const std::string secret = (dir / ".." / ("geheim_" + std::to_string(::getpid()))).string();
    fs::create_symlink(secret, dir / "geheim.txt");
    // From Filme, \"..\" is D:'s own root and still inside, while \"../..\" in the next link is
    // the folder above the drive.
    fs::create_symlink("..", dir / "Filme" / "oben");
    fs::create_symlink("../..", dir / "Filme" / "raus");
    fs::create_symlink("../demo.vsf", dir / "Filme" / "demo.vsf");
    // An absolute target is fine as long as it ends inside the drive; what counts is where a link
    // leads, not how it is written.
    fs::create_symlink((dir / "Filme").string(), dir / "filme2");
    struct Case {
        const char* path;
        uint16_t error; // 0: opens
    } cases[] = {
        {"D:\\GEHEIM.TXT", 5},           {"D:\\FILME\\RAUS\\TMP", 5},
        {"D:\\FILME\\DEMO.VSF", 0},      {"D:\\FILME\\OBEN\\DEMO.VSF", 0},
        {"D:\\FILME2\\VERYLO~1.VSF", 0},
    };
    for (const auto& c : cases) {
        auto r = m->files.open(c.path, 0);
        // On success the value is a handle, which would not compare with the table, so an open
        // that works is turned into 0.
        EXPECT_EQ(r.ok ? 0 : r.value, c.error) << c.path;
        if (r.ok) m->files.close(r.value);
    }
    // Creating a file empties one that exists. If the link were followed, the file outside would
    // lose its text, which is read back below.
    EXPECT_EQ(m->files.create("D:\\GEHEIM.TXT").value, 5);
    EXPECT_FALSE(m->files.exists("D:\\GEHEIM.TXT"));
    EXPECT_EQ(pc::dos_change_dir(*m, "D:\\FILME\\RAUS"), 5);
    EXPECT_EQ(pc::dos_matching_names(*m, "D:\\*.TXT"), std::vector<std::string>{})
        << "a link out is not listed";
    std::ifstream in(secret);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "geheim");
    fs::remove(secret);
}

TEST_F(DosFilesTest, DeviceNamesAreDevicesInEveryFolder) {
    // Neither the folder, an extension, the case nor a closing colon turns a device name into a
    // file name.
    for (const char* path :
         {"D:NUL", "D:\\FILME\\NUL", "D:\\FILME\\NUL.TXT", "D:nul.vsf", "D:NUL:"}) {
        EXPECT_TRUE(m->files.exists(path)) << path;
        auto h = m->files.create(path);
        ASSERT_TRUE(h.ok) << path;
        const uint8_t text[] = {'x', 'y'};
        EXPECT_EQ(m->files.write(h.value, text, 2).value, 2) << path;
        uint8_t got[4];
        auto r = m->files.read(h.value, got, 4);
        // NUL takes both bytes written to it, yet a read succeeds with a count of 0, which a
        // program sees as the end of the file.
        EXPECT_TRUE(r.ok && r.value == 0) << path << ": NUL reads empty";
        m->files.close(h.value);
    }
    // The folder in front of a device name must still exist. A missing folder, or a file in its
    // place, gives 3 as for ordinary names.
    for (const char* path : {"D:\\FEHLT\\NUL", "D:\\DEMO.VSF\\NUL"}) {
        EXPECT_FALSE(m->files.exists(path)) << path;
        EXPECT_EQ(m->files.open(path, 0).value, 3) << path;
    }
    EXPECT_NE(pc::dos_change_dir(*m, "D:\\NUL"), 0);

    // Ports with nothing on them are not ready: a critical error, as for an
    // empty floppy drive, and never a host file.
    int ah = -1, error = -1;
    // INT 24h gets the error code in the low byte of DI and flags in AH. The handler's answer goes
    // into AL, where 3 means fail the call, and the program then sees error 83.
    m->vectors.set(0x24, m->vectors.add_handler([&](pc::IntCall& c) {
        ah = c.r.ah();
        error = c.r.di & 0xFF;
        c.r.set_al(3);
    }));
    for (const char* path : {"D:PRN", "D:AUX", "D:\\FILME\\LPT1.TXT", "D:COM4", "D:lpt3"}) {
        // Cleared for each path, so that a write which raises no INT 24h can't pass on the values
        // left by the one before.
        ah = error = -1;
        auto h = m->files.create(path);
        // Opening the port works; the missing device is noticed at the write.
        ASSERT_TRUE(h.ok) << path;
        const uint8_t x = 'x';
        auto w = m->files.write(h.value, &x, 1);
        EXPECT_FALSE(w.ok) << path;
        EXPECT_EQ(w.value, 83) << path;
        EXPECT_EQ(error, 2) << path << ": not ready";
        // Bit 7 of AH marks an error that is not from a disk and bit 0 marks a write, so both bits
        // of 0x81 must be set.
        EXPECT_EQ(ah & 0x81, 0x81) << path << ": writing to a character device";
        m->files.close(h.value);
    }
    // Had a device name slipped through as a file name, the creates above would have left one of
    // these in a host folder, in either case.
    for (const char* n : {"PRN", "AUX", "LPT1.TXT", "COM4", "LPT3", "prn", "NUL", "NUL.TXT"}) {
        EXPECT_FALSE(fs::exists(dir / n)) << n;
        EXPECT_FALSE(fs::exists(dir / "Filme" / n)) << n;
    }
    EXPECT_FALSE(m->files.exists("D:COM5")) << "COM5 is a name like any other";
}

TEST_F(DosFilesTest, ConIsTheScreenAndTheKeyboard) {
    // Mode 2 gives one handle for both directions: writes go to the screen and reads come from the
    // keyboard.
    auto h = m->files.open("D:\\FILME\\CON.TXT", 2);
    ASSERT_TRUE(h.ok);
    const uint8_t text[] = {'H', 'i', '\r', '\n'};
    EXPECT_EQ(m->files.write(h.value, text, 4).value, 4);
    EXPECT_EQ(host.lines, "Hi\r\n");
    // A key word holds the scan code in its high byte and the character in its low byte. These are
    // a, b, backspace, c and Enter, so the edited line is \"ac\" with CR and LF after it.
    for (uint16_t k : {0x1E61, 0x3062, 0x0E08, 0x2E63, 0x1C0D}) host.keys_on_wait.push_back(k);
    uint8_t got[8] = {};
    // The finished line has four bytes and three are asked for, so the line feed must be kept for
    // the next read.
    auto r = m->files.read(h.value, got, 3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::string(got, got + r.value), "ac\r");
    r = m->files.read(h.value, got, 8);
    EXPECT_EQ(std::string(got, got + r.value), "\n") << "the rest of the line comes next";
    // Backspace is echoed as back, blank, back, which rubs out the b on the screen, and Enter as
    // CR and LF.
    EXPECT_EQ(host.lines, "Hi\r\nab\b \bc\r\n") << "typed keys are echoed";
    m->files.close(h.value);
}

TEST_F(DosFilesTest, SeekFromStartCurrentAndEnd) {
    auto h = m->files.open("D:\\FILME\\VERYLO~1.VSF", 0).value;
    // The third argument is the origin: 0 for the start, 1 for the current position, 2 for the
    // end. A move of 0 from the end therefore tells the size, here 10.
    EXPECT_EQ(m->files.seek(h, 0, 2).position, 10u);
    EXPECT_EQ(m->files.seek(h, 4, 0).position, 4u);
    EXPECT_EQ(m->files.seek(h, 0, 1).position, 4u);
    // 10 - 3 = 7, and the byte at offset 7 is the digit 7, so the read below proves that the
    // pointer really moved.
    EXPECT_EQ(m->files.seek(h, -3, 2).position, 7u);
    uint8_t b = 0;
    m->files.read(h, &b, 1);
    EXPECT_EQ(b, '7');
    EXPECT_FALSE(m->files.seek(h, 0, 3).ok);

    // This form of read puts the bytes into the machine's own memory at a segment and offset. 100
    // are asked for, 10 arrive, and the last one lies at offset 9.
    pc::FarPtr buf{0x2000, 0};
    m->files.seek(h, 0, 0);
    EXPECT_EQ(m->files.read(h, buf, 100).value, 10);
    EXPECT_EQ(m->mem.read8(buf + 9), '9');
}

TEST_F(DosFilesTest, ReadsAndWritesGoWhereTheFilePointerIs) {
    auto h = m->files.create("D:\\ZEIGER.TXT").value;
    const uint8_t text[] = {'a', 'b', 'c', 'd'};
    ASSERT_EQ(m->files.write(h, text, 4).value, 4);
    EXPECT_EQ(m->files.seek(h, 0, 1).position, 4u);
    // 4 - 5 would be -1. The seek is refused and the pointer stays at 4, as the next line checks.
    EXPECT_FALSE(m->files.seek(h, -5, 1).ok); // before the start
    EXPECT_EQ(m->files.seek(h, 0, 1).position, 4u);

    // The write at offset 1 moves the pointer to 2, and the read goes on from there without a seek
    // between, which a C stream would need. It gets c and d and stops at the end of the file, at
    // 4.
    m->files.seek(h, 1, 0);
    const uint8_t x = 'X';
    m->files.write(h, &x, 1);
    uint8_t got[4] = {};
    EXPECT_EQ(m->files.read(h, got, 4).value, 2);
    EXPECT_EQ(got[0], 'c');
    EXPECT_EQ(m->files.seek(h, 0, 1).position, 4u);
    m->files.seek(h, 0, 0);
    ASSERT_EQ(m->files.read(h, got, 4).value, 4);
    // The X replaced the b in place: nothing was inserted and the length is still 4.
    EXPECT_EQ(std::string(got, got + 4), "aXcd");
}

TEST_F(DosFilesTest, HandlesRunOut) {
    int opened = 0;
    // The loop keeps each handle open and stops at the first refusal, whose code stays in r. 15
    // opens succeed and the sixteenth gives 4, too many open files.
    pc::DosFiles::Result r{true, 0};
    while ((r = m->files.open("D:\\DEMO.VSF", 0)).ok) ++opened;
    EXPECT_EQ(opened, 15);
    EXPECT_EQ(r.value, 4);
}

TEST_F(DosFilesTest, AnEmptyFloppyDriveIsACriticalError) {
    // DOS's own answer without a handler of the program's: fail.
    EXPECT_EQ(m->files.open("A:\\DEMO.VSF", 0).value, 83);

    int drive = -1, error = -1;
    // This handler does not answer through AL but ends the call itself. With carry set, its AX
    // becomes the error the program sees: 19 + 2 = 21, drive not ready. On entry AL holds the
    // drive, 0 for A:.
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
    // With no floppy drive at all, A: is an invalid drive (15), not an empty one that raises a
    // critical error.
    cfg.floppies = 0;
    pc::Machine m(host, cfg);
    EXPECT_EQ(m.files.open("A:\\X", 0).value, 15);
}

TEST_F(DosFilesTest, FifosSocketsAndDevicesAreRefusedWithoutBlocking) {
    // Opening the FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.vsf").c_str(), 0600), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sock_path = (dir / "sock.vsf").string();
    // sun_path is a short fixed array. The length must be strictly smaller, since strcpy adds a
    // closing zero byte.
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock_path.c_str());
    // The socket's file stays when the socket is closed.
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is what makes the socket's file. Its result is checked after the close, because a
    // failing ASSERT leaves the test at once and would keep the socket open.
    int bound = ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::close(sock);
    ASSERT_EQ(bound, 0);
    FakeHost h2;
    auto cfg = test_config();
    cfg.drives['D'] = dir.string();
    // /dev has character devices ready, which a test could not make itself without special rights.
    cfg.drives['E'] = "/dev";
    pc::Machine here(h2, cfg);
    for (const char* path : {"D:\\PIPE.VSF", "D:\\SOCK.VSF", "E:\\NULL", "E:\\ZERO"}) {
        // Each access mode has to be refused with 5, access denied, as reading and writing can
        // wait on different things.
        for (uint8_t mode : {0, 1, 2}) {
            auto r = here.files.open(path, mode);
            EXPECT_FALSE(r.ok) << path << " mode " << int(mode);
            EXPECT_EQ(r.value, 5) << path << " mode " << int(mode);
        }
        EXPECT_TRUE(here.files.exists(path)) << "it is there, only not to be opened";
    }
}

TEST_F(DosFilesTest, SizesOf4GiBAndMoreShowTheLargestDosSize) {
    constexpr uint64_t k4G = uint64_t(1) << 32;
    {
        std::fstream f(dir / "huge.pcx",
                       std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
        f << "head";
        // Writing beyond the end leaves a hole, so the Z stands 5 bytes past 4 GiB with nothing
        // stored between.
        f.seekp(std::streamoff(k4G + 5));
        f << "Z";
    }
    // The size becomes 4 GiB + 11191, whose low 32 bits are just 11191. Going back 11191 from the
    // end lands exactly on 4 GiB.
    fs::resize_file(dir / "huge.pcx", k4G + 11191); // sparse: takes no room
    auto h = m->files.open("D:\\HUGE.PCX", 0).value;
    // A position above 0xFFFFFFFF is shown as 0xFFFFFFFF and not cut to its low 32 bits.
    struct Case {
        int32_t offset;
        uint8_t origin;
        uint32_t dos_position;
    } cases[] = {
        {0, 2, 0xFFFFFFFFu},                    // the size: the largest DOS can tell, not 11191
        {-11191, 2, 0xFFFFFFFFu},               // 4 GiB exactly is past what 32 bits hold too
        {-11192, 2, 0xFFFFFFFFu},               // 4 GiB - 1
        {int32_t(0xFFFFFFF0u), 0, 0xFFFFFFF0u}, // from the start CX:DX is unsigned
        {0x20, 1, 0xFFFFFFFFu},
        {-0x20, 1, 0xFFFFFFF0u}, // the host position went on past 4 GiB and back
        {4, 0, 4},
    };
    // The cases share one handle and must run in this order, since origin 1 builds on the case
    // before. From 0xFFFFFFF0, 0x20 on is 0x100000010, shown as 0xFFFFFFFF, and 0x20 back is
    // 0xFFFFFFF0 again. Counting back from the shown value would give 0xFFFFFFDF.
    for (const auto& c : cases) {
        auto r = m->files.seek(h, c.offset, c.origin);
        ASSERT_TRUE(r.ok) << c.offset;
        EXPECT_EQ(r.position, c.dos_position) << c.offset << " from " << int(c.origin);
    }
    // Past 4 GiB the reads come from where the host's 64-bit position is.
    m->files.seek(h, -11191, 2);
    ASSERT_TRUE(m->files.seek(h, 5, 1).ok);
    uint8_t b = 0;
    ASSERT_EQ(m->files.read(h, &b, 1).value, 1);
    EXPECT_EQ(b, 'Z');
}

// One folder as a user has it; each typed name opens the host file next to
// it, or none (error 2).
TEST(DosNames, TypedNamesFindTheHostFileALongNameFileSystemShows) {
    fs::path dir = fs::temp_directory_path() / ("dosnames_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // SHOW.TXT and show.txt are two files here, so the temporary folder has to be on a file system
    // that tells case apart.
    const char* host_files[] = {"vortrag-2024.vsf",
                                "vortrag-2025.vsf",
                                "titelbild-alt.pcx",
                                "SHOW.TXT",
                                "show.txt",
                                "caf\xC3\xA9.vsf",
                                "\xE2\x82\xACuro.txt",
                                "my film.vsf",
                                "demo.vsf",
                                "VORTRA~1.VSF" /* an alias must step around it */,
                                "readme"};
    // Each file contains its own host name, so the bytes read later tell which file was opened.
    for (const char* f : host_files) std::ofstream(dir / f) << f;
    // An exact host spelling comes first, then the DOS name in any case: Show.Txt gets SHOW.TXT,
    // and show.txt also answers to SHOW~1.TXT. A real file owns VORTRA~1.VSF, so the long names
    // take ~2 and ~3. Names merely cut short find nothing. In code page 437 0x82 and 0x90 are the
    // small and capital e with acute; the euro sign is not in it and becomes an underscore.
    struct Case {
        const char* typed; // code page 437
        const char* opens; // host name, or null: not found
    } cases[] = {
        {"VORTRAG-2025.VSF", "vortrag-2025.vsf"},
        {"vortrag-2024.vsf", "vortrag-2024.vsf"},
        {"VORTRA~2.VSF", "vortrag-2024.vsf"},
        {"vortra~3.vsf", "vortrag-2025.vsf"},
        {"VORTRA~1.VSF", "VORTRA~1.VSF"},
        {"VORTRAG-2099.VSF", nullptr},
        {"VORTRAG.VSF", nullptr},
        {"VORTRAG-", nullptr},
        {"TITELBILD-NEU.PCX", nullptr},
        {"TITELBIL.PCX", nullptr},
        {"TITELB~1.PCX", "titelbild-alt.pcx"},
        {"SHOW.TXT", "SHOW.TXT"},
        {"show.txt", "show.txt"},
        {"Show.Txt", "SHOW.TXT"},
        {"SHOW~1.TXT", "show.txt"},
        {"CAF\x90.VSF", "caf\xC3\xA9.vsf"},
        {"caf\x82.vsf", "caf\xC3\xA9.vsf"},
        {"CAFE.VSF", nullptr},
        {"_URO~1.TXT", "\xE2\x82\xACuro.txt"},
        {"MYFILM~1.VSF", "my film.vsf"},
        {"my film.vsf", "my film.vsf"},
        {"MY FILM.VSF", "my film.vsf"},
        {"MYFILM.VSF", nullptr},
        {"Demo.Vsf", "demo.vsf"},
        {"README.", "readme"},
        {"README", "readme"},
    };
    FakeHost host;
    auto cfg = test_config();
    cfg.drives['E'] = dir.string();
    pc::Machine m(host, cfg);
    for (const auto& c : cases) {
        auto r = m.files.open(std::string("E:\\") + c.typed, 0);
        if (!c.opens) {
            EXPECT_FALSE(r.ok) << c.typed;
            EXPECT_EQ(r.value, 2) << c.typed;
            continue;
        }
        ASSERT_TRUE(r.ok) << c.typed;
        char buf[32] = {};
        // 32 bytes are more than the longest name here, so one read takes a whole file.
        auto n = m.files.read(r.value, reinterpret_cast<uint8_t*>(buf), sizeof buf);
        EXPECT_EQ(std::string(buf, n.value), c.opens) << c.typed;
        m.files.close(r.value);
    }
    fs::remove_all(dir);
}

TEST(DosNames, AliasesFollowTheByteOrderOfTheHostNames) {
    // The same folder listed in another order gives every name the same alias.
    std::vector<std::string> a = {"zeta-long-name.txt",
                                  "alpha-long-name.txt",
                                  "alpha-long-name2.txt",
                                  "x.y.z",
                                  ".profile",
                                  "a+b.c",
                                  "readme",
                                  "README"};
    // The same names back to front stand in for a folder that the host lists in another order.
    std::vector<std::string> b(a.rbegin(), a.rend());
    auto na = pc::dos_names(a), nb = pc::dos_names(b);
    std::map<std::string, std::string> alias;
    for (const auto& n : na) alias[n.host] = n.short_name;
    for (const auto& n : nb) EXPECT_EQ(alias[n.host], n.short_name) << n.host;
    // These two differ first at the dot and the 2. The dot is the smaller byte, so the name
    // without the 2 gets ~1.
    EXPECT_EQ(alias["alpha-long-name.txt"], "ALPHA-~1.TXT");
    EXPECT_EQ(alias["alpha-long-name2.txt"], "ALPHA-~2.TXT");
    EXPECT_EQ(alias["zeta-long-name.txt"], "ZETA-L~1.TXT");
    // The last dot starts the extension and earlier ones are dropped. A leading dot starts none,
    // so .profile becomes PROFIL~1, and a plus sign turns into an underscore.
    EXPECT_EQ(alias["x.y.z"], "XY~1.Z");
    EXPECT_EQ(alias[".profile"], "PROFIL~1");
    EXPECT_EQ(alias["a+b.c"], "A_B~1.C");
    // Names that differ in case alone each get a name of their own.
    EXPECT_EQ(alias["README"], "README");
    EXPECT_EQ(alias["readme"], "README~1");
}

TEST(DosNames, NamesThatFit83) {
    // Up to eight characters, a dot and up to three more fit. A capital from the upper half of
    // code page 437 and a tilde are allowed.
    for (const char* yes : {"A", "DEMO.VSF", "12345678.123", "\x8eRGER.TXT", "VORTRA~1.VSF"})
        EXPECT_TRUE(pc::dos_fits_83(yes)) << yes;
    // Refused are an empty name, nine characters, a four-letter extension, a dot with nothing
    // before or after it, a second dot, a blank, a plus sign and a control character.
    for (const char* no :
         {"", "123456789", "A.1234", "A.", ".A", "A.B.C", "MY FILM", "A+B", "A\x01"})
        EXPECT_FALSE(pc::dos_fits_83(no)) << no;
}

} // namespace
