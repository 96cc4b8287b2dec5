/*
 * Follows the text of a show file on its way to single entries. SHOWLINES divides it into entries
 * of 30 columns, SHOWENTRY splits an entry into name and delay, DELAYHUND turns a delay text into
 * hundredths of a second, and ACTIVE tells whether the entry takes part in the show. All of it
 * works on strings, so no machine is needed.
 */
#include "slideshow/slideshow.h"

#include <gtest/gtest.h>

using namespace slideshow;

namespace {

// Pads to 30 columns and also cuts there: "LANGERNAME.PCX 5 ein Kommentar " has 31 characters and
// loses its last blank.
std::string cols(std::string s) {
    s.resize(30, ' ');
    return s;
}

TEST(ShowEntries, EachLineGivesANameAndItsTime) {
    // A line without a delay gets 1000 hundredths, but a delay that is no number gives 0. Further
    // decimals are cut and not rounded, 1.239 to 123. 0.29 must give 29, which a binary product
    // cut to a whole number would miss by one.
    struct Case {
        std::string line, name;
        int32_t hundreds;
        bool active;
    } cases[] = {
        {"BILD1.PCX 5", "BILD1.PCX", 500, true},
        {"BILD2.PCX", "BILD2.PCX", 1000, true},
        {"C:\\BILDER\\TITEL.PCX 2.5", "C:\\BILDER\\TITEL.PCX", 250, true},
        {"BILD3.PCX 0", "BILD3.PCX", 0, true},
        {"BILD4.PCX x", "BILD4.PCX", 0, true},
        {"BILD5.PCX     7   ", "BILD5.PCX", 700, true},
        {"BILD6.PCX 1.239", "BILD6.PCX", 123, true},
        {"BILD7.PCX 0.29", "BILD7.PCX", 29, true},
        {"BILD8.PCX 3s", "BILD8.PCX", 300, true},
        {"BILD9.PCX -4", "BILD9.PCX", -400, true},
        {"BILDA.PCX .5", "BILDA.PCX", 50, true},
        {"REM Ende", "REM", 0, false},
        {"", "", 1000, false},
        {" BILD1.PCX 5", "", 0, false},
        {"ABCD", "ABCD", 1000, true},
        {std::string(30, 'N'), std::string(30, 'N'), 1000, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = SHOWLINES(c.line + "\r\n");
        // Lines of up to 30 characters must not be wrapped, not even the one that fills all 30
        // columns.
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0], cols(c.line));
        ShowEntry e = SHOWENTRY(lines[0]);
        EXPECT_EQ(e.CNAME, c.name) << c.line;
        // An inactive entry is not shown, so its delay is left unchecked, whatever the table says.
        if (c.active) {
            EXPECT_EQ(e.NHUNDREDS, c.hundreds) << c.line;
        }
        EXPECT_EQ(ACTIVE(e), c.active) << c.line;
    }
}

TEST(ShowEntries, DelayTexts) {
    // Reading stops at the first character that does not fit: "1.2.3" counts as 1.2, and "- 5" as
    // 0 because a blank follows the sign. A number too large is held at the highest 32-bit value.
    struct Case {
        const char* text;
        int32_t hundreds;
    } cases[] = {{"10", 1000},
                 {"  2.5", 250},
                 {"x", 0},
                 {"", 0},
                 {"1.2.3", 120},
                 {"+3", 300},
                 {"99999999999999", 2147483647},
                 {"0.001", 0},
                 {"- 5", 0}};
    for (auto c : cases) EXPECT_EQ(DELAYHUND(c.text), c.hundreds) << c.text;
}

TEST(ShowEntries, DividingTheText) {
    struct Case {
        std::string text;
        // Written without padding for legibility. One line end at the close of the text adds no
        // entry, a second one adds an empty entry.
        std::vector<std::string> entries;
    } cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"A.PCX 1\r\nB.PCX 2", {"A.PCX 1", "B.PCX 2"}},
        {"A.PCX 1\r\n\r\nB.PCX 2\r\n", {"A.PCX 1", "", "B.PCX 2"}},
        {"A.PCX 1\r\nB.PCX 2\r\n\r\n", {"A.PCX 1", "B.PCX 2", ""}},
        {"A.PCX 1\r\n\x1A", {"A.PCX 1", "\x1A"}},
        // Lines as Linux editors end them, the last one with no end at all.
        {"FOLIE.PCX 3\nFOTO.PCX 3\n", {"FOLIE.PCX 3", "FOTO.PCX 3"}},
        {"A.PCX 3\nB.PCX 3\nC.PCX 3\nFEHLT.PCX", {"A.PCX 3", "B.PCX 3", "C.PCX 3", "FEHLT.PCX"}},
        {"A.PCX 1\n\nB.PCX 2\r\n", {"A.PCX 1", "", "B.PCX 2"}},
        // Tabs go to the next multiple of four.
        {"A.PCX\t3", {"A.PCX   3"}},
        {"\tX.PCX", {"    X.PCX"}},
        {"ABCD\t5", {"ABCD    5"}},
        // Wider than 30 columns: wrapped after the last blank up to the
        // character that passes column 30, or just before that character.
        {"LANGERNAME.PCX 5 ein Kommentar der weitergeht",
         {"LANGERNAME.PCX 5 ein Kommentar ", "der weitergeht"}},
        {std::string(35, 'a'), {std::string(30, 'a'), std::string(5, 'a')}},
        {std::string(28, 'a') + " b", {std::string(28, 'a') + " b"}},
        {std::string(30, 'a') + " b", {std::string(30, 'a'), "b"}},
        {std::string(29, 'a') + " bc", {std::string(29, 'a') + " ", "bc"}},
        {std::string(70, 'c'), {std::string(30, 'c'), std::string(30, 'c'), std::string(10, 'c')}},
        // A tab that passes column 30 ends the entry with it.
        {std::string(29, 'a') + "\tX.PCX", {std::string(29, 'a') + " ", "X.PCX"}},
        {std::string(27, 'a') + "\tb\tc", {std::string(27, 'a') + " b ", "c"}},
        // The rest after a wrap begins at column 0 again.
        {"B.PCX" + std::string(25, ' ') + "\tY.PCX 2", {"B.PCX", "Y.PCX 2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> want;
        // SHOWLINES returns entries filled to full width, so the expected ones are brought to the
        // same form before the comparison.
        for (const auto& e : c.entries) want.push_back(cols(e));
        EXPECT_EQ(SHOWLINES(c.text), want) << c.text;
    }
}

} // namespace
