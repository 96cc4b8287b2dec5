#include "show_fixture.h"
#include "slideshow/freadln.h"

using namespace slideshow;
using namespace slideshow_test;

namespace {

struct FreadlnTest : ShowFolder {
    uint16_t open(const std::string& name) {
        auto h = m->files.open(name, 0);
        EXPECT_TRUE(h.ok);
        return h.value;
    }
};

std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "BILD" + std::to_string(i) + ".PCX 5\r\n";
    return s;
}

TEST_F(FreadlnTest, Chunks) {
    const std::string forty(40, 'x');
    const std::string cr_at_30 = std::string(29, 'a') + "\r\nB.PCX\r\n";
    struct Case {
        std::string file;
        int nlines;
        std::string text;
    } cases[] = {
        {"", 30, ""},
        {"A.PCX 5\r\nB.PCX\r\n", 30, "A.PCX 5\r\nB.PCX\r\n"},
        {"A.PCX 5\r\nB.PCX\r\n", 2, "A.PCX 5\r\nB.PCX\r\n"},
        {"A.PCX 5\r\nB.PCX\r\n", 1, "A.PCX 5\r\n"},
        {forty + "\r\nC.PCX\r\n", 1, forty.substr(0, 30)},
        {forty + "\r\nC.PCX\r\n", 2, forty + "\r\n"},
        {forty + "\r\nC.PCX\r\n", 3, forty + "\r\nC.PCX\r\n"},
        {"A.PCX 5\r\nB.PCX", 30, "A.PCX 5\r\nB.PCX"},
        {"A.PCX 5\r\n" + std::string(70, 'y'), 30, "A.PCX 5\r\n" + std::string(70, 'y')},
        {cr_at_30, 1, cr_at_30.substr(0, 30)},
        {cr_at_30, 2, cr_at_30},
        {"\r\n\r\n\x1A", 30, "\r\n\r\n\x1A"},
        {lines(1, 35), 30, lines(1, 30)},
        {std::string(28, 'z') + "\r\n", 1, std::string(28, 'z') + "\r\n"},
    };
    for (const auto& c : cases) {
        write("show.txt", c.file);
        machine();
        uint16_t h = open("SHOW.TXT");
        std::string text = FREADLN(*m, h, c.nlines);
        EXPECT_EQ(text, c.text) << "file '" << c.file << "', " << c.nlines << " chunks";
        EXPECT_EQ(FILEPOS(*m, h), int64_t(text.size())) << "left after the last byte taken";
        m->files.close(h);
    }
}

TEST_F(FreadlnTest, StartsWhereTheFileStands) {
    write("show.txt", lines(1, 35));
    machine();
    uint16_t h = open("show.txt");
    FREADLN(*m, h, 30);
    EXPECT_EQ(FREADLN(*m, h, 30), lines(31, 35));
    EXPECT_EQ(FREADLN(*m, h, 30), "");
}

TEST_F(FreadlnTest, FileSizeKeepsThePosition) {
    write("big.dat", std::string(2000, 'q'));
    machine();
    uint16_t h = open("BIG.DAT");
    ASSERT_TRUE(m->files.seek(h, 100, 0).ok);
    EXPECT_EQ(FILESIZE(*m, h), 2000);
    EXPECT_EQ(FILEPOS(*m, h), 100);
}

TEST_F(FreadlnTest, HandleThatCannotBePositioned) {
    machine();
    EXPECT_EQ(FILEPOS(*m, 77), 0);
    EXPECT_EQ(FILESIZE(*m, 77), 0);
    EXPECT_EQ(FREADLN(*m, 77, 30), "");
}

} // namespace
