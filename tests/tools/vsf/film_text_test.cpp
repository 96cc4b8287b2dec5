/*
 * Checks the text form of a film in both directions: dump_film turns bytes into lines and
 * make_film turns lines back into bytes. Round trips hold the two against each other, while
 * literal tables of bytes and text pin down each side, so that an error which cancels out in a
 * round trip still shows. The last test goes the same way through the vsf command, with its files
 * in a folder of the test's own.
 */
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf_test::fixture;
using vsf_test::read_bytes;

// The ASSERT macros return without a value, which a function with a result can't do, hence EXPECT.
// The streamed message is evaluated only when the check fails, so r.error is dereferenced only
// when it is set.
std::vector<uint8_t> make_ok(std::string_view text) {
    const vsf::MakeResult r = vsf::make_film(text);
    EXPECT_FALSE(r.error) << r.error->line << ": " << r.error->message;
    return r.film;
}

// A fatal check leaves only this helper, so a caller's loop goes on to the next film. `what` tells
// the films apart in the messages.
void expect_round_trip(const std::vector<uint8_t>& film, const std::string& what) {
    const vsf::DumpResult d = vsf::dump_film(film);
    ASSERT_FALSE(d.fault) << what;
    const vsf::MakeResult m = vsf::make_film(d.text);
    ASSERT_FALSE(m.error) << what << " line " << m.error->line << ": " << m.error->message;
    EXPECT_EQ(m.film, film) << what << ":\n" << d.text;
}

TEST(FilmText, DumpThenMakeGivesTheSameBytes) {
    // Every fixture whose framing holds, the content faults included: their
    // records come out as raw lines.
    for (const auto& e : std::filesystem::directory_iterator(VSF_FIXTURES)) {
        if (e.path().extension() != ".vsf") continue;
        const auto film = read_bytes(e.path());
        // A framing fault cuts the dump short, so such a film can't be rebuilt from its text.
        if (vsf::dump_film(film).fault) continue;
        expect_round_trip(film, e.path().filename());
    }
    if (std::filesystem::exists(DEMO_FILM)) expect_round_trip(read_bytes(DEMO_FILM), "demo film");
}

TEST(FilmText, EveryByteRoundTripsInTextAndAsRepeatedCharacter) {
    std::vector<uint8_t> film;
    for (int b = 0; b < 256; b++) {
        // A forward text record at column 1, row 2, attribute 07: one character, three repeats of
        // b, then a switch to attribute b. As plain characters 0x01 and 0x02 would start an
        // escape, so 'x' takes their place there; the repeat still carries both values.
        const uint8_t payload[] = {0x00, 1, 2,          0x07, uint8_t(b == 1 || b == 2 ? 'x' : b),
                                   0x01, 3, uint8_t(b), 0x02, uint8_t(b)};
        // The payload has 10 bytes, so the length 10, 0 goes in front of it and again behind it.
        film.insert(film.end(), {sizeof payload, 0});
        film.insert(film.end(), std::begin(payload), std::end(payload));
        film.insert(film.end(), {sizeof payload, 0});
    }
    expect_round_trip(film, "all bytes");
}

TEST(FilmText, MakeWritesTheRecordsAsFramed) {
    const std::vector<uint8_t> film =
        make_ok("# the renderer's example, then a delay of about a second and the other kinds\n"
                "fwd text 10 5 07 \"AB{rep 5 '*'}C{attr 1E}D\"\n"
                "\n"
                "both delay 16   # 1024 ms\n"
                "bwd delay 0\n"
                "bwd pos 79 24 extra 0A\n"
                "fwd shape FF\r\n"
                "bwd text 0 0 70 \"{{\"\"ü─{0x0D}\"\n"
                "raw 05 01\n");
    // Each record is the payload's length, low byte first, the payload, and the same length again.
    // The first payload has 13 bytes: type, column, row, attribute, A, B, the repeat 1 5 '*', C,
    // the attribute switch 2 1E, and D. Bit 0x80 of the type marks a backward record. Comments,
    // the blank line and the CR leave no bytes.
    const std::vector<uint8_t> want = {
        13, 0, 0x00, 10,   5,  0x07, 'A', 'B', 1,    5,    '*',  'C', 2, 0x1E, 'D', 13, 0, //
        3,  0, 0x01, 16,   0,  3,    0,                                                    //
        3,  0, 0x81, 0,    0,  3,    0,                                                    //
        4,  0, 0x83, 79,   24, 0x0A, 4,   0,                                               //
        2,  0, 0x04, 0xFF, 2,  0,                                                          //
        9,  0, 0x80, 0,    0,  0x70, '{', '"', 0x81, 0xC4, 0x0D, 9,   0,                   //
        2,  0, 0x05, 0x01, 2,  0};
    EXPECT_EQ(film, want);
}

TEST(FilmText, DumpWritesOneReadableLinePerRecord) {
    const auto film = read_bytes(fixture("all_kinds.vsf"));
    const std::string text = vsf::dump_film(film).text;
    // A doubled brace or quote stands for a single one. The repeat of 0 must survive the dump
    // although it shows nothing, or the bytes could not be made again.
    const std::string want_start =
        "fwd shape FF\n"
        "fwd text 0 0 1E \"Grüße ╔═╗ {{\"\"}{rep 0 ' '}{rep 3 0x01}{attr 02}\"\n";
    EXPECT_EQ(text.substr(0, want_start.size()), want_start);
    // The line feeds at both ends make the match cover whole lines only.
    EXPECT_NE(text.find("\nboth delay 0\nbwd delay 65535\nfwd pos 79 24\nbwd pos 0 0 extra AA BB\n"
                        "bwd shape 07\nbwd text 5 5 70 \"\"\nboth delay 16 extra 00\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(vsf::dump_film(read_bytes(fixture("invalid_type.vsf")))
                    .text.ends_with("\nboth delay 16\nraw 02 10 00\n"));
}

TEST(FilmText, DumpStopsAtAFramingFault) {
    const vsf::DumpResult d = vsf::dump_film(read_bytes(fixture("trailer_mismatch.vsf")));
    ASSERT_TRUE(d.fault);
    EXPECT_EQ(d.fault->fault, FilmFault::TrailerMismatch);
    // The two records ahead of the fault stay in the text.
    EXPECT_EQ(d.text, "fwd text 10 5 07 \"AB{rep 5 '*'}C{attr 1E}D\"\nboth delay 16\n");
}

struct BadText {
    const char* text;
    int line;
    // Only a part of the message, searched for and not compared.
    const char* message;
};

const BadText kBad[] = {
    {"fwd txt 1 2", 1, "unknown record kind 'txt'"},
    {"# c\nfwd text 1 2 7 \"x\"", 2, "the attribute must be two hex digits, not '7'"},
    {"fwd text 1 2 07 \"x", 1, "the text has no closing '\"'"},
    {"fwd text 1 2 07 x", 1, "the text must start with '\"'"},
    {"\n\nfwd text 1 2 07 \"{rep 300 '*'}\"", 3, "the repeat count must be a number from 0 to 255"},
    {"fwd text 1 2 07 \"{rep 3 *}\"", 1, "the repeated character must be 'c' or 0xHH"},
    {"fwd text 1 2 07 \"{attr 1E\"", 1, "the escape needs a closing '}'"},
    {"fwd text 1 2 07 \"{blink}\"", 1, "unknown escape {blink}"},
    {"fwd text 1 2 07 \"a\u263a\"", 1, "column 19: that glyph is the byte of the {rep} escape"},
    {"fwd text 1 2 07 \"{0x02}\"", 1, "{0x02} is an escape byte"},
    {"fwd text 1 2 07 \"a\tb\"", 1, "control character in text: write it as {0x09}"},
    {"fwd text 1 2 07 \"\u20ac\"", 1, "has no code page 437 character"},
    {"fwd text 1 2 07 \"\xff\"", 1, "invalid UTF-8"},
    {"fwd text 1 2 07 \"ok\" junk", 1, "unexpected 'junk' after the text"},
    {"fwd delay 3", 1, "a forward delay plays both ways: write 'both delay'"},
    {"both delay 65536", 1, "the delay must be a number from 0 to 65535"},
    {"both pos 1 2", 1, "only a delay plays both ways"},
    {"fwd pos 1", 1, "the row must be a number from 0 to 255"},
    {"fwd shape 67 junk", 1, "unexpected 'junk' after the record's fields"},
    {"fwd shape 67 extra 1", 1, "an extra byte must be two hex digits"},
    {"raw 01 2", 1, "a raw byte must be two hex digits"},
    {"forward text", 1, "a record starts with fwd, bwd, both or raw"},
};

TEST(FilmText, BadTextIsReportedWithItsLine) {
    for (const BadText& c : kBad) {
        SCOPED_TRACE(c.text);
        const vsf::MakeResult r = vsf::make_film(c.text);
        // Must end the test when no error came back, since the next checks dereference it.
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
    }
}

TEST(FilmText, MakeRefusesRecordsOverTheLimit) {
    // The limit includes the framing: 8184 characters, 4 bytes for type, column, row and
    // attribute, and two lengths of 2 bytes make 8192.
    const std::string fits = "fwd text 0 0 07 \"" + std::string(8184, 'x') + "\"";
    EXPECT_EQ(make_ok(fits).size(), 8192u);
    const vsf::MakeResult r =
        vsf::make_film("both delay 1\n" + fits.substr(0, 17) + "x" + fits.substr(17));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->line, 2);
    EXPECT_EQ(r.error->message, "record of 8193 bytes is over the limit of 8192");
}

TEST(FilmText, MakeCommandNamesFileAndLine) {
    const std::string dir = vsf_test::test_dir();
    { std::ofstream(dir + "bad.txt") << "both delay 1\nfwd pos x 1\n"; }
    const auto bad = vsf_test::run_vsf("make " + dir + "bad.txt " + dir + "bad.vsf");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("bad.txt:2: column 9: the column must be a number"), std::string::npos)
        << bad.out;
    // With a second argument standard output goes to a.txt, the input of the make below, and
    // dump.out holds just the error output.
    const auto dump = vsf_test::run_vsf("dump " + fixture("all_kinds.vsf"), dir + "a.txt");
    ASSERT_EQ(dump.code, 0) << dump.out;
    const auto make = vsf_test::run_vsf("make " + dir + "a.txt " + dir + "a.vsf");
    ASSERT_EQ(make.code, 0) << make.out;
    EXPECT_EQ(read_bytes(dir + "a.vsf"), read_bytes(fixture("all_kinds.vsf")));
    EXPECT_EQ(vsf_test::run_vsf("dump " + fixture("past_end.vsf")).code, 1);
}

} // namespace
