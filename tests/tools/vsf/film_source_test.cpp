// A film read from its file through the window gives what the same bytes in
// memory give, where records and faults lie across the window's edges and
// the window has to slide both ways.
#include <gtest/gtest.h>

#include "tools/vsf/film_check.h"
#include "tools/vsf/film_edit.h"
#include "tools/vsf/film_source.h"
#include "tools/vsf/film_text.h"
#include "tools/vsf/film_writer.h"

#include "vsf_test_util.h"

#include <fstream>

namespace {

using vsf::FilmSource;
using vsf_test::read_bytes;
using vsf_test::run_vsf;
using vsf_test::tmp;

// The demo film again and again, in all some windows long; a record of
// every length from 1 to 8188 bytes of text at the start, so that its
// records end at every offset within a window.
std::vector<uint8_t> long_film() {
    std::vector<uint8_t> film;
    for (size_t n = 1; film.size() < 3 * FilmSource::kWindow; n += 509) {
        std::vector<uint8_t> payload = {0x80, 0, 0, 7};
        payload.resize(4 + std::min<size_t>(n, FILM_LENGTH_MAX - 4), 'x');
        vsf::append_record(film, payload);
    }
    const std::vector<uint8_t> demo = read_bytes(DEMO_FILM);
    while (film.size() < 6 * FilmSource::kWindow) film.insert(film.end(), demo.begin(), demo.end());
    return film;
}

std::string written(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = tmp(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void open(FilmSource& s, const std::string& path) {
    std::string why;
    ASSERT_TRUE(s.open(path.c_str(), why)) << why;
}

void expect_same(const std::optional<vsf::FaultAt>& a, const std::optional<vsf::FaultAt>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (!a) return;
    EXPECT_EQ(vsf::fault_text(*a), vsf::fault_text(*b));
    EXPECT_EQ(a->length, b->length);
    EXPECT_EQ(a->other, b->other);
}

TEST(FilmSource, CheckTornTailAndDumpAsInMemory) {
    const std::vector<uint8_t> sound = long_film();
    std::vector<uint8_t> late_fault = sound, torn = sound, zeros = sound;
    // The last trailer wrong, and an invalid type in the first record that
    // starts in the fourth window.
    late_fault[late_fault.size() - 2] ^= 0x40;
    size_t p = 0;
    while (p < 3 * FilmSource::kWindow) p += film_read16(&sound[p]) + FILM_FRAMING;
    late_fault[p + 2] = 0x7F;
    const uint8_t cut_off[] = {40, 0, 0, 1, 1, 7, 'a'};
    torn.insert(torn.end(), std::begin(cut_off), std::end(cut_off));
    zeros.resize(zeros.size() + 2 * FilmSource::kWindow + 5, 0);
    const std::pair<const char*, const std::vector<uint8_t>*> films[] = {
        {"sound", &sound}, {"late_fault", &late_fault}, {"torn", &torn}, {"zeros", &zeros}};
    for (const auto& [name, bytes] : films) {
        SCOPED_TRACE(name);
        FilmSource file;
        open(file, written(std::string(name) + ".vsf", *bytes));
        ASSERT_EQ(file.size(), bytes->size());
        const vsf::CheckResult want = vsf::check_film(*bytes), got = vsf::check_film(file);
        expect_same(got.forward, want.forward);
        expect_same(got.backward, want.backward);
        EXPECT_EQ(got.records, want.records);
        EXPECT_EQ(got.sound(), name == std::string("sound"));
        std::string text;
        const auto fault = vsf::dump_film(file, [&](const std::string& line) { text += line; });
        const vsf::DumpResult dumped = vsf::dump_film(*bytes);
        EXPECT_EQ(text, dumped.text);
        expect_same(fault, dumped.fault);
        if (!want.forward) continue;
        EXPECT_EQ(vsf::torn_tail(file, *got.forward), vsf::torn_tail(*bytes, *want.forward));
    }
    FilmSource file;
    open(file, written("zeros.vsf", zeros));
    const vsf::CheckResult c = vsf::check_film(file);
    ASSERT_TRUE(c.forward);
    EXPECT_TRUE(vsf::torn_tail(file, *c.forward));
}

TEST(FilmSource, CutAndCatAsInMemory) {
    const std::vector<uint8_t> film = long_film();
    FilmSource memory(film), file;
    open(file, written("long.vsf", film));
    const uint64_t units = vsf::film_units(memory);
    ASSERT_EQ(vsf::film_units(file), units);
    ASSERT_GT(units, 40u);
    auto into = [](std::vector<uint8_t>& out) {
        return [&out](std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); };
    };
    const std::pair<uint64_t, std::optional<uint64_t>> cuts[] = {
        {0, std::nullopt}, {3, std::nullopt}, {units / 2, units / 2 + 20}, {1, units - 1}};
    for (const auto& [from, to] : cuts) {
        SCOPED_TRACE(from);
        std::vector<uint8_t> want, got;
        vsf::cut_film(memory, from, to, into(want));
        vsf::cut_film(file, from, to, into(got));
        EXPECT_EQ(got, want);
        EXPECT_TRUE(vsf::check_film(got).sound());
    }
    std::vector<uint8_t> want, got;
    vsf::join_films({&memory, &memory}, into(want));
    vsf::join_films({&file, &file}, into(got));
    EXPECT_EQ(got, want);
    EXPECT_GT(got.size(), 2 * film.size());
}

// Standard input that cannot seek is taken in whole before the walk; what
// the tool says of it is what it says of the file.
TEST(FilmSource, APipeIsCheckedAsTheFile) {
    std::vector<uint8_t> film = long_film();
    film[film.size() - 2] ^= 0x40;
    const std::string path = written("pipe.vsf", film);
    const vsf_test::Run file = run_vsf("check " + path);
    EXPECT_EQ(file.code, 1);
    EXPECT_NE(file.out.find("backward: offset"), std::string::npos) << file.out;
    const std::string out = tmp("piped.out");
    EXPECT_EQ(vsf_test::run("cat " + path + " | " + vsf_test::bin("vsf") + " check -", out), 1);
    const std::vector<uint8_t> piped = read_bytes(out);
    std::string said = file.out;
    for (size_t at; (at = said.find(path)) != std::string::npos;)
        said.replace(at, path.size(), "-");
    EXPECT_EQ(std::string(piped.begin(), piped.end()), said);
}

} // namespace
