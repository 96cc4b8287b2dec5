#include "tools/vsf/film_check.h"
#include "tools/vsf/film_repair.h"
#include "tools/vsf/film_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf_test::dump_text;
using vsf_test::fixture;
using vsf_test::read_bytes;

TEST(FilmCheck, SoundFilmsPassBothWays) {
    for (const char* name : {"empty.vsf", "all_kinds.vsf", "max_record.vsf"}) {
        const auto film = read_bytes(fixture(name));
        const vsf::CheckResult r = vsf::check_film(film);
        // Forward and backward faults are optional, so each text is built only where there is one.
        EXPECT_TRUE(r.sound()) << name << ": " << (r.forward ? vsf::fault_text(*r.forward) : "")
                               << (r.backward ? vsf::fault_text(*r.backward, true) : "");
    }
}

// The two directions may name different faults for the same damage, as they meet it from different
// sides: a length past the end going forward is a record over the limit going backward. Only the
// forward offset is compared.
struct FaultCase {
    const char* file;
    FilmFault forward;
    uint32_t offset;
    FilmFault backward;
};

// Each fault film opens with the same two sound records (24 bytes), then the
// fault.
const FaultCase kFaults[] = {
    {"trailer_mismatch.vsf", FilmFault::TrailerMismatch, 24, FilmFault::TrailerMismatch},
    {"past_end.vsf", FilmFault::PastEnd, 24, FilmFault::TooLong},
    {"over_8192.vsf", FilmFault::TooLong, 24, FilmFault::TooLong},
    {"too_short.vsf", FilmFault::TooShort, 24, FilmFault::TooShort},
    {"escape_argument.vsf", FilmFault::EscapeArgument, 24, FilmFault::EscapeArgument},
    {"invalid_type.vsf", FilmFault::InvalidType, 24, FilmFault::InvalidType},
    {"length_past_end.vsf", FilmFault::LengthPastEnd, 24, FilmFault::BeforeStart},
    {"no_type.vsf", FilmFault::NoType, 24, FilmFault::NoType},
    {"before_start.vsf", FilmFault::TrailerMismatch, 7, FilmFault::BeforeStart},
};

TEST(FilmCheck, EachFaultFixtureIsFoundFromBothEnds) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.file);
        const auto film = read_bytes(fixture(c.file));
        // Stops at a fixture that gave no bytes, which would otherwise show up as a puzzling lack
        // of faults.
        ASSERT_FALSE(film.empty());
        const vsf::CheckResult r = vsf::check_film(film);
        // Must be an ASSERT, as the next lines dereference the optional; the same holds for the
        // backward one.
        ASSERT_TRUE(r.forward);
        EXPECT_EQ(r.forward->fault, c.forward);
        EXPECT_EQ(r.forward->offset, c.offset);
        ASSERT_TRUE(r.backward);
        EXPECT_EQ(r.backward->fault, c.backward);
    }
}

TEST(FilmCheck, FaultTextsNameWhatIsWrong) {
    // Only for films with a forward fault, since the optional is dereferenced unchecked.
    auto text = [](const char* file) {
        return vsf::fault_text(*vsf::check_film(read_bytes(fixture(file))).forward);
    };
    EXPECT_EQ(text("trailer_mismatch.vsf"), "offset 24: trailer 4 differs from length 3");
    // The length leaves out the record's framing, so 8189 is already too long although it is below
    // 8192.
    EXPECT_EQ(text("over_8192.vsf"), "offset 24: length 8189: record over 8192 bytes");
    EXPECT_EQ(text("invalid_type.vsf"), "offset 24: invalid record type 02h");
    EXPECT_EQ(text("escape_argument.vsf"),
              "offset 24: text escape at text byte 3 lacks its argument bytes");
    EXPECT_EQ(text("too_short.vsf"),
              "offset 24: record of length 2 is shorter than its type's 3 bytes of fields");
}

TEST(FilmCheck, CommandExitsOneWithOffsetAndReason) {
    const auto bad = vsf_test::run_vsf("check " + fixture("past_end.vsf"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("forward: offset 24: record of length 40 runs past the end"),
              std::string::npos)
        << bad.out;
    const auto good = vsf_test::run_vsf("check " + fixture("all_kinds.vsf"));
    EXPECT_EQ(good.code, 0) << good.out;
    // The count is tied to the fixture: adding a record to all_kinds.vsf changes it.
    EXPECT_NE(good.out.find("sound, 10 records"), std::string::npos) << good.out;
    // A file that cannot be read or written is 2, as for every vsf command;
    // a folder opens but reads nothing: not an empty, sound film.
    const struct {
        // Owns its text because the rows are put together at run time with the temporary folder's
        // name.
        std::string args;
        const char* says;
    } io_cases[] = {
        {"check /nonexistent/film.vsf", "cannot read"},
        {"check " + testing::TempDir(), "cannot read"},
        {"dump " + testing::TempDir(), "cannot read"},
        {"make " + testing::TempDir() + " /dev/null", "cannot read"},
        {"make - /nonexistent/film.vsf </dev/null", "cannot write"},
    };
    for (const auto& c : io_cases) {
        const auto r = vsf_test::run_vsf(c.args);
        EXPECT_EQ(r.code, 2) << c.args << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << r.out;
    }
    // A FIFO would block the read for ever: refused in one line.
    const std::string fifo = testing::TempDir() + "vsf_fifo_" + std::to_string(::getpid());
    // The process id in the name keeps parallel runs apart, as mkfifo fails when the name exists.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& args : {"check " + fifo, "make " + fifo + " /dev/null"}) {
        const auto r = vsf_test::run_vsf(args);
        EXPECT_EQ(r.code, 2) << args;
        // The match includes the line's end, so nothing may follow the reason on that line.
        EXPECT_NE(r.out.find("vsf: cannot read " + fifo + ": it is a FIFO, not a file\n"),
                  std::string::npos)
            << r.out;
    }
    ::unlink(fifo.c_str());
    EXPECT_EQ(vsf_test::run_vsf("frobnicate x").code, 2);
    const auto help = vsf_test::run_vsf("--help");
    EXPECT_EQ(help.code, 0);
    // The repeat notation is what dumps use for runs, such as {rep 4 ' '}, so the help has to
    // explain it.
    EXPECT_NE(help.out.find("{rep N 'c'}"), std::string::npos) << help.out;
}

} // namespace

namespace {

// Record boundaries of a sound film, 0 and its end included.
std::vector<uint32_t> boundaries(const std::vector<uint8_t>& film) {
    std::vector<uint32_t> at{0};
    for (uint32_t p = 0; p < film.size(); at.push_back(p))
        p += film_read16(&film[p]) + FILM_FRAMING;
    return at;
}

// A film cut off at any byte, with or without the zero blocks a power cut
// can leave after it, is a torn tail: sound up to the last whole record,
// which is what repair keeps.
TEST(FilmRepair, EveryCutOfTheLastRecordsIsATornTailRepairedToTheRecordsBefore) {
    const vsf::MakeResult made = vsf::make_film("fwd text 0 0 07 \"eins\"\n"
                                                "bwd text 0 0 07 \"{rep 4 ' '}\"\n"
                                                "both delay 5\n"
                                                "fwd text 0 1 07 \"zwei\"\n"
                                                "bwd text 0 1 07 \"{rep 4 ' '}\"\n"
                                                "fwd pos 0 2\n"
                                                "bwd pos 0 1\n"
                                                "both delay 3\n");
    ASSERT_FALSE(made.error);
    const std::vector<uint8_t>& film = made.film;
    const std::vector<uint32_t> at = boundaries(film);
    ASSERT_EQ(at.size(), 9u);
    for (const size_t zeros : {size_t(0), size_t(3), size_t(4096)}) {
        for (uint32_t cut = at[3]; cut <= film.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + ", then " + std::to_string(zeros) +
                         " zero bytes");
            std::vector<uint8_t> torn(film.begin(), film.begin() + cut);
            torn.resize(cut + zeros, 0);
            // Zeros may put back what the cut took, where that was zeros.
            size_t whole = 0;
            while (whole < at.size() && at[whole] <= torn.size() &&
                   std::equal(torn.begin(), torn.begin() + at[whole], film.begin()))
                ++whole;
            const uint32_t keep = at[whole - 1];
            const vsf::CheckResult c = vsf::check_film(torn);
            const vsf::Repaired r = vsf::repair_film(torn);
            if (keep == torn.size()) {
                EXPECT_TRUE(c.sound());
                EXPECT_FALSE(r.fault);
                EXPECT_EQ(r.records, whole - 1);
                continue;
            }
            ASSERT_TRUE(c.forward);
            EXPECT_EQ(c.forward->offset, keep);
            EXPECT_TRUE(vsf::torn_tail(torn, *c.forward));
            EXPECT_EQ(vsf::torn_text(torn, *c.forward),
                      "torn tail: sound up to offset " + std::to_string(keep) + ", then " +
                          std::to_string(torn.size() - keep) +
                          " bytes of a write cut off (vsf repair cuts them)");
            EXPECT_TRUE(r.torn);
            // Cut where it is torn, and ended with a delay where the last
            // record kept is none, so that its screen is shown both ways.
            ASSERT_GE(r.film.size(), keep);
            EXPECT_TRUE(std::equal(r.film.begin(), r.film.begin() + keep, film.begin()));
            const bool after_delay = keep == at[3] || keep == at[8];
            EXPECT_EQ(dump_text(std::vector(r.film.begin() + keep, r.film.end())),
                      after_delay ? "" : "both delay 1\n");
            EXPECT_EQ(r.records, whole - 1 + (after_delay ? 0 : 1));
            EXPECT_TRUE(vsf::check_film(r.film).sound());
        }
    }
    // A film of nothing but zeros (the power went before any block was
    // written) is repaired to the empty film.
    const std::vector<uint8_t> zeros(4096, 0);
    EXPECT_TRUE(vsf::repair_film(zeros).torn);
    EXPECT_TRUE(vsf::repair_film(zeros).film.empty());
}

// A fault that is not at the end, or a whole last record at fault, is no
// torn tail: a cut there would lose what follows, or hide the fault.
TEST(FilmRepair, FaultsThatAreNoTornTailAreNotCut) {
    const std::vector<uint8_t> sound = read_bytes(fixture("all_kinds.vsf"));
    const std::vector<uint32_t> at = boundaries(sound);
    const struct {
        const char* what;
        size_t byte;
        uint8_t value;
    } cases[] = {
        {"first record's trailer", at[1] - 2, 0x7F},
        {"a middle record's length", at[4] + 1, 0x7F},
        {"last record's type", at[at.size() - 2] + 2, 0x05},
        {"last record's trailer", sound.size() - 1, 0x01},
        {"last record's trailer, its high byte still 0", sound.size() - 2, 0x7F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> film = sound;
        film[c.byte] = c.value;
        const vsf::Repaired r = vsf::repair_film(film);
        ASSERT_TRUE(r.fault);
        EXPECT_FALSE(r.torn);
        EXPECT_FALSE(vsf::torn_tail(film, *r.fault));
        EXPECT_TRUE(r.film.empty());
    }
}

// The command puts the repaired film in place with the old one's
// permissions, and leaves every film it does not cut as it was.
TEST(FilmRepair, CommandCutsInPlaceAndLeavesWhatItDoesNotCut) {
    const std::vector<uint8_t> sound = read_bytes(fixture("all_kinds.vsf"));
    auto put = [](const std::string& path, std::vector<uint8_t> b) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return b;
    };
    const std::string torn = vsf_test::tmp("torn.vsf");
    put(torn, std::vector<uint8_t>(sound.begin(), sound.end() - 1));
    ASSERT_EQ(::chmod(torn.c_str(), 0640), 0);
    const auto r = vsf_test::run_vsf("repair " + torn);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(vsf::check_film(read_bytes(torn)).sound());
    struct stat st {};
    ASSERT_EQ(::stat(torn.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    std::vector<uint8_t> damaged = sound;
    damaged[1] = 0x7F;
    const struct {
        std::string args;
        std::vector<uint8_t> film;
        int code;
    } untouched[] = {
        {"repair " + vsf_test::tmp("sound.vsf"), put(vsf_test::tmp("sound.vsf"), sound), 0},
        {"repair " + vsf_test::tmp("damaged.vsf"), put(vsf_test::tmp("damaged.vsf"), damaged), 1},
        {"repair /nonexistent/film.vsf", {}, 2},
        {"repair", {}, 2},
        {"repair a.vsf b.vsf", {}, 2},
    };
    for (const auto& c : untouched) {
        const auto u = vsf_test::run_vsf(c.args);
        EXPECT_EQ(u.code, c.code) << c.args << ": " << u.out;
        if (!c.film.empty()) {
            EXPECT_EQ(read_bytes(c.args.substr(7)), c.film) << c.args;
        }
    }
    // No new file is left beside the films.
    for (const auto& e : std::filesystem::directory_iterator(vsf_test::test_dir()))
        EXPECT_EQ(e.path().filename().string().find(".repair-"), std::string::npos) << e.path();
}

} // namespace
