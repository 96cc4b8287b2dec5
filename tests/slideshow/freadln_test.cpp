/*
 * These tests check how FREADLN takes a given number of chunks from an open file, a chunk ending
 * at a line end or after 30 bytes, whichever comes first. They also cover first_line_end, which
 * finds the line ends, and FILEPOS and FILESIZE. The handle's position is the shared state: a call
 * starts where the last one stopped and leaves the file just after the bytes it returned.
 */
#include "show_fixture.h"
#include "slideshow/freadln.h"

using namespace slideshow;
using namespace slideshow_test;

namespace {

// `nlines` counts chunks, not lines: a line of 40 characters uses up two of them.
struct ChunkCase {
    std::string file;
    int nlines;
    std::string text;
};

struct FreadlnTest : ShowFolder {
    uint16_t open(const std::string& name) {
        auto h = m->files.open(name, 0);
        EXPECT_TRUE(h.ok);
        return h.value;
    }

    // Every case gets a new file and a new machine. The position must equal the length of the
    // text, so bytes read ahead and not returned have to be given back.
    void expect_chunks(const std::vector<ChunkCase>& cases) {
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
};

std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "BILD" + std::to_string(i) + ".PCX 5\r\n";
    return s;
}

TEST_F(FreadlnTest, Chunks) {
    // With its CR LF this line is 42 bytes: the first chunk is 30 of the x, the second the other
    // 10 and the line end.
    const std::string forty(40, 'x');
    // The CR is the 30th byte, so the chunk limit falls between CR and LF. The LF that opens the
    // second chunk must not count as a line end of its own, or two chunks would stop before B.PCX.
    const std::string cr_at_30 = std::string(29, 'a') + "\r\nB.PCX\r\n";
    expect_chunks({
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
    });
}

TEST_F(FreadlnTest, LinuxLineEndsEndLinesAsCrLfDoes) {
    auto lf_lines = [](int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i) s += "BILD" + std::to_string(i) + ".PCX 5\n";
        return s;
    };
    const std::string forty(40, 'x');
    expect_chunks({
        {"FOLIE.PCX 3\nFOTO.PCX 3\n", 1, "FOLIE.PCX 3\n"},
        {"FOLIE.PCX 3\nFOTO.PCX 3\n", 2, "FOLIE.PCX 3\nFOTO.PCX 3\n"},
        {"A.PCX 5\nB.PCX", 30, "A.PCX 5\nB.PCX"},
        {forty + "\nC.PCX\n", 2, forty + "\n"},
        {std::string(29, 'z') + "\n", 1, std::string(29, 'z') + "\n"},
        {lf_lines(1, 35), 30, lf_lines(1, 30)},
        {"A.PCX 5\r\nB.PCX 1\nC.PCX\r\n", 2, "A.PCX 5\r\nB.PCX 1\n"},
    });
}

TEST(LineEnds, CrLfOrAnLfAlone) {
    // `after_cr` says that the text before ended in a CR. A leading LF then belongs to that line
    // end and is passed over: "\nAB\r\n" gives position 3, length 2, but position 0, length 1
    // without it.
    struct Case {
        const char* text;
        bool after_cr;
        size_t at, length; // length 0: none
    } cases[] = {
        {"AB\r\nC", false, 2, 2}, {"AB\nC", false, 2, 1},    {"AB\rC", false, 0, 0},
        {"\nAB\r\n", true, 3, 2}, {"\nAB\r\n", false, 0, 1}, {"A\r\r\n", false, 2, 2},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        auto e = first_line_end(c.text, c.after_cr);
        EXPECT_EQ(e.has_value(), c.length != 0) << c.text;
        // A missing or unwanted line end has already failed above; this only keeps an empty result
        // from being read.
        if (e && c.length) {
            EXPECT_EQ(e->at, c.at) << c.text;
            EXPECT_EQ(e->length, c.length) << c.text;
        }
    }
}

TEST_F(FreadlnTest, StartsWhereTheFileStands) {
    write("show.txt", lines(1, 35));
    machine();
    uint16_t h = open("show.txt");
    FREADLN(*m, h, 30);
    // The first call took 30 of the 35 lines; at the end of the file the result is empty.
    EXPECT_EQ(FREADLN(*m, h, 30), lines(31, 35));
    EXPECT_EQ(FREADLN(*m, h, 30), "");
}

TEST_F(FreadlnTest, FileSizeKeepsThePosition) {
    write("big.dat", std::string(2000, 'q'));
    machine();
    uint16_t h = open("BIG.DAT");
    // Neither the start nor the end, so a size found by seeking shows whether the old position was
    // restored.
    ASSERT_TRUE(m->files.seek(h, 100, 0).ok);
    EXPECT_EQ(FILESIZE(*m, h), 2000);
    EXPECT_EQ(FILEPOS(*m, h), 100);
}

TEST_F(FreadlnTest, HandleThatCannotBePositioned) {
    machine();
    // 77 was not opened here; all three calls answer with zero or nothing instead of failing.
    EXPECT_EQ(FILEPOS(*m, 77), 0);
    EXPECT_EQ(FILESIZE(*m, 77), 0);
    EXPECT_EQ(FREADLN(*m, 77, 30), "");
}

} // namespace
