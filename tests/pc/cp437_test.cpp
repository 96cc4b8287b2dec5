/*
 * Checks the conversions between code page 437 bytes, code points and UTF-8, and the upper-casing
 * of such bytes. The round trip shows that the two tables agree, and the fixed glyphs that they
 * agree on the right characters. The decoder's cases cover the results that the word conversion
 * must tell apart.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace {

using pc::cp437_to_unicode;
using pc::cp437_to_utf8;
using pc::unicode_to_cp437;
using pc::utf8_decode;
using Status = pc::Utf8Char::Status;

// Passes only if no two bytes share a code point, since the way back can give just one of them.
TEST(Cp437, EveryByteComesBackFromItsCodePoint) {
    for (int ch = 0; ch < 256; ++ch) {
        auto back = pc::unicode_to_cp437(pc::cp437_to_unicode(uint8_t(ch)));
        ASSERT_TRUE(back.has_value()) << ch;
        EXPECT_EQ(*back, ch);
    }
}

TEST(Cp437, FixedGlyphs) {
    struct Case {
        uint8_t ch;
        char32_t cp;
    };
    const Case cases[] = {
        {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x41, U'A'}, {0x7F, U'⌂'},
        {0x81, U'ü'}, {0x84, U'ä'}, {0x8E, U'Ä'}, {0x94, U'ö'}, {0x99, U'Ö'}, {0x9A, U'Ü'},
        {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::cp437_to_unicode(c.ch), c.cp) << int(c.ch);
}

TEST(Cp437, ByteStringToUtf8) {
    // The e is written \x65 because a plain e after \xE1 would be read as another hex digit of
    // that escape.
    EXPECT_EQ(pc::cp437_to_utf8(std::string_view("Gr\x81\xE1\x65 \x01\xC4", 8)), "Grüße ☺─");
    EXPECT_EQ(pc::cp437_to_utf8(uint8_t(0)), " ");
    EXPECT_EQ(pc::cp437_to_utf8(uint8_t(0x8E)), "Ä");
}

TEST(Cp437, CodePointsWithoutAByte) {
    EXPECT_FALSE(pc::unicode_to_cp437(U'€').has_value());
    EXPECT_FALSE(pc::unicode_to_cp437(U'😀').has_value());
    // One-way: beta is taken as E1h, but E1h itself gives ß. Likewise a carriage return is
    // accepted for 0Dh, whose glyph is the note.
    EXPECT_EQ(pc::unicode_to_cp437(U'β'), 0xE1);
    EXPECT_EQ(pc::unicode_to_cp437(U'\r'), 0x0D);
}

// Incomplete means that more bytes could still finish the character, so the length is 0. Invalid
// gives the number of bytes to skip: C3h before x counts 1, which leaves the x to be decoded by
// itself.
TEST(Utf8, Decode) {
    struct Case {
        std::string_view in;
        Status status;
        char32_t cp;
        size_t length;
    };
    const Case cases[] = {
        {"a", Status::Ok, U'a', 1},
        {"äx", Status::Ok, U'ä', 2},
        {"€", Status::Ok, U'€', 3},
        {"😀", Status::Ok, U'😀', 4},
        {"", Status::Incomplete, 0, 0},
        {"\xC3", Status::Incomplete, 0, 0},
        {"\xE2\x82", Status::Incomplete, 0, 0},
        {"\x84", Status::Invalid, 0, 1},
        {"\xC3x", Status::Invalid, 0, 1},
        {"\xC0\x80", Status::Invalid, 0, 2},         // overlong
        {"\xED\xA0\x80", Status::Invalid, 0, 3},     // surrogate
        {"\xF4\x90\x80\x80", Status::Invalid, 0, 4}, // above U+10FFFF
        {"\xFF", Status::Invalid, 0, 1},
    };
    for (const auto& c : cases) {
        auto r = pc::utf8_decode(c.in);
        EXPECT_EQ(r.status, c.status) << c.in;
        EXPECT_EQ(r.length, c.length) << c.in;
        if (c.status == Status::Ok) {
            EXPECT_EQ(r.cp, c.cp) << c.in;
        }
    }
}

TEST(Utf8, WordsToCp437) {
    EXPECT_EQ(pc::utf8_to_cp437("J\xc3\xa4\xc3\x84\xc3\x9f"), "J\x84\x8e\xe1");
    EXPECT_EQ(pc::utf8_to_cp437("a\xff\xc3"), "a\xff\xc3") << "no UTF-8: bytes as they are";
    std::string bad;
    // Valid UTF-8 with no byte in the code page fails instead of passing through, and the
    // offending character is handed back.
    EXPECT_EQ(pc::utf8_to_cp437("a\xe2\x82\xac", &bad), std::nullopt);
    EXPECT_EQ(bad, "\xe2\x82\xac");
}

// Each byte under the three rules: ASCII letters only; those and ä ö ü; DOS's
// file-name rule, which has capitals for é å ç æ ñ too.
TEST(Cp437, UpperCaseByEachRule) {
    struct Case {
        uint8_t in, ascii, umlauts, dos;
    };
    // @ and { sit just outside A-Z and a-z and catch a range that is one too wide. E1h stays as it
    // is under all three rules, as the page has no capital ß.
    for (Case c :
         {Case{'a', 'A', 'A', 'A'}, Case{'z', 'Z', 'Z', 'Z'}, Case{'A', 'A', 'A', 'A'},
          Case{'@', '@', '@', '@'}, Case{'{', '{', '{', '{'}, Case{0x84, 0x84, 0x8E, 0x8E},
          Case{0x94, 0x94, 0x99, 0x99}, Case{0x81, 0x81, 0x9A, 0x9A}, Case{0x82, 0x82, 0x82, 0x90},
          Case{0x86, 0x86, 0x86, 0x8F}, Case{0x87, 0x87, 0x87, 0x80}, Case{0x91, 0x91, 0x91, 0x92},
          Case{0xA4, 0xA4, 0xA4, 0xA5}, Case{0xE1, 0xE1, 0xE1, 0xE1},
          Case{0x8E, 0x8E, 0x8E, 0x8E}}) {
        EXPECT_EQ(pc::cp437_upper_ascii_letters(c.in), c.ascii) << int(c.in);
        EXPECT_EQ(pc::cp437_upper_ascii_and_umlauts(c.in), c.umlauts) << int(c.in);
        EXPECT_EQ(pc::cp437_upper_dos(c.in), c.dos) << int(c.in);
    }
    EXPECT_EQ(pc::cp437_upper_ascii_letters("f\x81r a.bat"), "F\x81R A.BAT");
    EXPECT_EQ(pc::cp437_upper_dos("f\x81r a.bat"), "F\x9AR A.BAT");
}

} // namespace
