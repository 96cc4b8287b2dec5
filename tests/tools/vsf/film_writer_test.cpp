/*
 * Pins down what the film writer emits by reading it back: two screens or a pause go through the
 * append functions into a byte vector, and dump_film or check_film then judges it, so most
 * expectations are dump text instead of raw bytes. Each test starts from an empty film or a fresh
 * stream. The last one hands finished records to a FilmStream and compares the file on disk while
 * the stream is still open.
 */
#include "tools/vsf/film_writer.h"

#include "player/core/film_format.h"
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf::PcScreen;

void put(PcScreen& s, int col, int row, std::string_view text, uint8_t attr = 0x07) {
    for (char c : text) {
        s.at(col, row) = {uint8_t(c), attr};
        // Text that passes the last column goes on at column 0 of the next row; nothing stops it
        // below the last row, so callers keep within the screen.
        if (++col == PcScreen::kCols) col = 0, ++row;
    }
}

std::string lines(const std::vector<uint8_t>& film) {
    const vsf::DumpResult d = vsf::dump_film(film);
    // A fault in the film fails the test here, even where the text before the fault would have
    // matched.
    EXPECT_FALSE(d.fault);
    return d.text;
}

TEST(FilmWriter, ChangedCellsBecomeRecordsBothWays) {
    struct Case {
        const char* what;
        void (*change)(PcScreen& before, PcScreen& after);
        const char* records;
    } cases[] = {
        {"nothing changed", [](PcScreen&, PcScreen&) {}, ""},
        {"one cell", [](PcScreen&, PcScreen& a) { put(a, 5, 2, "x", 0x1E); },
         "fwd text 5 2 1E \"x\"\nbwd text 5 2 07 \" \"\n"},
        {"a word over an old one",
         [](PcScreen& b, PcScreen& a) {
             put(b, 0, 0, "cat");
             put(a, 0, 0, "dog");
         },
         "fwd text 0 0 07 \"dog\"\nbwd text 0 0 07 \"cat\"\n"},
        {"six unchanged cells are bridged",
         [](PcScreen&, PcScreen& a) {
             // Cells 1 to 6 lie unchanged between the two letters, so one record covers columns 0
             // to 7 and its backward half restores all 8 blanks. In the next case the gap is cells
             // 1 to 7, and two pairs of records come out.
             put(a, 0, 0, "a");
             put(a, 7, 0, "b");
         },
         "fwd text 0 0 07 \"a{rep 6 ' '}b\"\nbwd text 0 0 07 \"{rep 8 ' '}\"\n"},
        {"seven are not",
         [](PcScreen&, PcScreen& a) {
             put(a, 0, 0, "a");
             put(a, 8, 0, "b");
         },
         "fwd text 0 0 07 \"a\"\nbwd text 0 0 07 \" \"\nfwd text 8 0 07 \"b\"\n"
         "bwd text 8 0 07 \" \"\n"},
        {"colours switch inside a run",
         [](PcScreen&, PcScreen& a) {
             put(a, 10, 1, "ab", 0x04);
             put(a, 12, 1, "c", 0x02);
         },
         "fwd text 10 1 04 \"ab{attr 02}c\"\nbwd text 10 1 07 \"   \"\n"},
        {"a run goes on at the next row", [](PcScreen&, PcScreen& a) { put(a, 78, 0, "wrap"); },
         "fwd text 78 0 07 \"wrap\"\nbwd text 78 0 07 \"{rep 4 ' '}\"\n"},
        {"the escapes' own bytes are repeats of one",
         [](PcScreen&, PcScreen& a) { put(a, 0, 3, "\x01\x02z"); },
         "fwd text 0 3 07 \"{rep 1 0x01}{rep 1 0x02}z\"\n"
         "bwd text 0 3 07 \"   \"\n"},
        {"the cursor moves and changes shape",
         [](PcScreen&, PcScreen& a) {
             // Position and shape are compared apart from the cells, and each gets its own pair.
             // The backward values are those of a fresh PcScreen: 0 0 and shape 67.
             a.cursor_col = 12, a.cursor_row = 24;
             a.shape = 0xFF;
         },
         "fwd pos 12 24\nbwd pos 0 0\nfwd shape FF\nbwd shape 67\n"},
    };
    for (const Case& c : cases) {
        PcScreen b, a;
        c.change(b, a);
        std::vector<uint8_t> film;
        vsf::append_changes(film, b, a);
        EXPECT_EQ(lines(film), c.records) << c.what;
    }
}

TEST(FilmWriter, AScreenOfChangingColoursIsSplitIntoRecordsThatFit) {
    PcScreen before, after;
    // Neighbours differ in both character and attribute, even where the attribute goes from 255
    // back to 0, so no repeat can cover more than one cell.
    for (int i = 0; i < PcScreen::kCells; ++i)
        after.cells[size_t(i)] = {uint8_t(i % 2 ? 0x01 : 0x02), uint8_t(i % 256)};
    std::vector<uint8_t> film;
    vsf::append_changes(film, before, after);
    const vsf::CheckResult c = vsf::check_film(film);
    EXPECT_TRUE(c.sound());
    // Each cell needs an attribute escape and a repeat, 10000 bytes forward:
    // two forward records and one backward.
    EXPECT_EQ(c.records, 3u);
}

TEST(FilmWriter, LongPausesTakeMoreThanOneDelay) {
    std::vector<uint8_t> film;
    vsf::append_delay(film, 0);
    EXPECT_TRUE(film.empty());
    vsf::append_delay(film, 70000);
    // One delay record holds at most 65535, so 70000 becomes 65535 and the remaining 4465. A pause
    // of 0 adds no record.
    EXPECT_EQ(lines(film), "both delay 65535\nboth delay 4465\n");
}

// What a recording hands its stream is in the file at once, before any
// close, so that a kill takes nothing with it; a write that fails is kept
// and told at the close.
TEST(FilmStream, WhatIsWrittenIsInTheFileBeforeTheClose) {
    const std::string path = vsf_test::tmp("stream.vsf");
    std::vector<uint8_t> film;
    vsf::append_record(film, {REC_TEXT, 0, 0, 0x07, 'a'});
    vsf::append_delay(film, 3);
    const size_t first = film.size();
    vsf::append_record(film, {REC_CURSOR_POS, 1, 0});
    vsf::FilmStream s;
    ASSERT_TRUE(s.open(path));
    // The times passed are the stream's clock: 0 first, then two and three sync intervals, the
    // last with no bytes at all, which must leave the file as it was.
    s.write(std::span(film).first(first), 0);
    EXPECT_EQ(vsf_test::read_bytes(path), std::vector<uint8_t>(film.begin(), film.begin() + first));
    s.write(std::span(film).subspan(first), 2 * vsf::FilmStream::kSyncUs);
    s.write({}, 3 * vsf::FilmStream::kSyncUs);
    EXPECT_EQ(vsf_test::read_bytes(path), film);
    EXPECT_TRUE(s.close());
    EXPECT_EQ(s.bytes(), film.size());

    vsf::FilmStream full;
    ASSERT_TRUE(full.open("/dev/full"));
    full.write(film, 0);
    // The second write comes after the failure of the first and must not hide it: close still
    // reports ENOSPC, and bytes stays 0.
    full.write(film, 1);
    EXPECT_FALSE(full.close());
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(full.bytes(), 0u);

    vsf::FilmStream nowhere;
    EXPECT_FALSE(nowhere.open("/nonexistent/dir/x.vsf"));
}

} // namespace
