#include "player/core/film_reader.h"

#include "player/core/film_format.h"
#include "tests/player/film/film_rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace {

using film_test::kFilmName;
using film_test::Program;
using player::film_step;
using player::FilmReader;

// A text record of `size` bytes (8 to 8192) that carries `id` in its column,
// row and attribute bytes.
void add_record(std::vector<uint8_t>& film, uint32_t id, uint16_t size) {
    const uint16_t length = uint16_t(size - FILM_FRAMING);
    film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8), REC_TEXT, uint8_t(id),
                             uint8_t(id >> 8), uint8_t(id >> 16)});
    film.insert(film.end(), length - 4, 'x');
    film.insert(film.end(), {uint8_t(length), uint8_t(length >> 8)});
}

struct Seen {
    uint32_t id;
    uint16_t size;
    bool operator==(const Seen&) const = default;
};

Seen seen(pc::Machine& m, pc::FarPtr rec) {
    const uint32_t id =
        m.mem.read8(rec + 3) | m.mem.read8(rec + 4) << 8 | m.mem.read8(rec + 5) << 16;
    return {id, uint16_t(m.mem.read16(rec) + FILM_FRAMING)};
}

// Opens the film and walks it to its end, then back to its start.
struct Walk {
    std::vector<Seen> forward, backward;
};

Walk walk(pc::Machine& m, FilmReader& r) {
    Walk w;
    pc::FarPtr rec;
    while (film_step(m, r, 1, rec)) w.forward.push_back(seen(m, rec));
    while (film_step(m, r, -1, rec)) w.backward.push_back(seen(m, rec));
    return w;
}

void open(pc::Machine& m, FilmReader& r) {
    ASSERT_EQ(player::film_open(m, r, 8192, kFilmName), 0);
}

// Opens the film and steps past its last record.
void open_at_end(pc::Machine& m, FilmReader& r) {
    open(m, r);
    pc::FarPtr rec;
    while (film_step(m, r, 1, rec)) {
    }
}

// The film's records in order, and their sizes.
struct Built {
    std::vector<uint8_t> film;
    std::vector<Seen> records;
    void add(uint16_t size) {
        const uint32_t id = uint32_t(records.size());
        add_record(film, id, size);
        records.push_back({id, size});
    }
    std::vector<Seen> reversed() const { return {records.rbegin(), records.rend()}; }
};

void expect_walk(const Built& b) {
    Walk w;
    Program p(b.film, [&](pc::Machine& m) {
        FilmReader r;
        open(m, r);
        w = walk(m, r);
        // Both ends hold: a further step out finds nothing, a step back in
        // finds the first record again.
        pc::FarPtr rec;
        EXPECT_FALSE(film_step(m, r, -1, rec));
        EXPECT_FALSE(film_step(m, r, 0, rec));
        ASSERT_TRUE(film_step(m, r, 1, rec));
        EXPECT_EQ(seen(m, rec), b.records.front());
    });
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(w.forward, b.records);
    EXPECT_EQ(w.backward, b.reversed());
}

TEST(FilmReader, HundredKilobytesToTheEndAndBack) {
    Built b;
    uint32_t seed = 12345;
    while (b.film.size() < 100 * 1024) {
        seed = seed * 1103515245 + 12345;
        const uint32_t pick = seed >> 16;
        b.add(uint16_t(pick % 5 == 0 ? FILM_RECORD_MAX : 8 + pick % 3000));
    }
    expect_walk(b);
}

TEST(FilmReader, LargestRecordsAtEveryPlaceInTheHalves) {
    // Each largest record starts at one of these offsets within a half of the
    // buffer: at its start and end, across the middle and at the last bytes,
    // where its length word would straddle the buffer's end.
    std::vector<uint16_t> phases = {0,    1,    2,    3,    4,    7,    8,    100,  4095, 4096,
                                    4097, 8184, 8185, 8186, 8187, 8188, 8189, 8190, 8191};
    for (uint16_t p = 11; p < 8192; p += 397) phases.push_back(p);
    Built b;
    b.add(FILM_RECORD_MAX);
    for (uint16_t phase : phases) {
        uint32_t gap = (phase + 8192 - b.film.size() % 8192) % 8192;
        if (gap > 0 && gap < 8) gap += 8192;
        while (gap > 0) {
            const uint16_t size = uint16_t(gap > FILM_RECORD_MAX ? gap - 8 : gap);
            b.add(size);
            gap -= size;
        }
        ASSERT_EQ(b.film.size() % 8192, phase);
        b.add(FILM_RECORD_MAX);
        b.add(FILM_RECORD_MAX); // and one right after it
    }
    expect_walk(b);
}

TEST(FilmReader, FilmOfExactlyTwoHalves) {
    Built b;
    b.add(FILM_RECORD_MAX);
    b.add(FILM_RECORD_MAX);
    ASSERT_EQ(b.film.size(), 16384u);
    Program p(b.film, [&](pc::Machine& m) {
        FilmReader r;
        open(m, r);
        EXPECT_EQ(r.valid, 16384); // read whole at open
        pc::FarPtr rec;
        ASSERT_TRUE(film_step(m, r, 1, rec));
        EXPECT_EQ(r.block, 0);
        // The second record ends at the buffer's last byte: one slide.
        ASSERT_TRUE(film_step(m, r, 1, rec));
        EXPECT_EQ(seen(m, rec).id, 1u);
        EXPECT_EQ(r.block, 1);
        EXPECT_EQ(r.position, 0);
        EXPECT_EQ(r.valid, 8192);
        EXPECT_FALSE(film_step(m, r, 1, rec));
        ASSERT_TRUE(film_step(m, r, -1, rec));
        EXPECT_EQ(seen(m, rec).id, 1u);
        ASSERT_TRUE(film_step(m, r, -1, rec));
        EXPECT_EQ(seen(m, rec).id, 0u);
        EXPECT_EQ(r.block, 0);
        EXPECT_FALSE(film_step(m, r, -1, rec));
    });
    EXPECT_EQ(p.code, 0);
}

TEST(FilmReader, SlidesWhenTheRecordWouldReachTheBufferEnd) {
    struct Case {
        std::vector<uint16_t> before; // sizes of the records in front
        uint16_t size;                // of the last record
        int32_t block;                // when the last record is returned
        int16_t position;
    };
    const Case cases[] = {
        {{8192}, 8192, 1, 0},          // ends at buffer byte 16383
        {{8192}, 8191, 0, 8192},       // ends at 16382: no slide
        {{8192, 8190}, 8, 1, 8190},    // starts at 16382: slid before its length word is read
        {{8192, 8191}, 8, 1, 8191},    // starts at 16383
        {{8192, 8189}, 8, 1, 8189},    // starts at 16381, runs past the end
        {{8192, 8184}, 8, 1, 8184},    // ends at 16383
        {{8192, 8183}, 8, 0, 16375},   // ends at 16382
        {{8192, 8183}, 8192, 1, 8183}, // largest, from the upper half's last record
    };
    for (const Case& c : cases) {
        Built b;
        for (uint16_t s : c.before) b.add(s);
        b.add(c.size);
        SCOPED_TRACE(testing::Message() << "last record at " << b.film.size() - c.size);
        Walk w;
        Program p(b.film, [&](pc::Machine& m) {
            FilmReader r;
            open(m, r);
            pc::FarPtr rec;
            for (size_t i = 0; i < b.records.size(); i++) ASSERT_TRUE(film_step(m, r, 1, rec));
            EXPECT_EQ(seen(m, rec), b.records.back());
            EXPECT_EQ(r.block, c.block);
            EXPECT_EQ(r.position, c.position);
            w = walk(m, r);
        });
        EXPECT_EQ(p.code, 0);
        EXPECT_TRUE(w.forward.empty());
        EXPECT_EQ(w.backward, b.reversed());
    }
}

TEST(FilmReader, FilmEndingInsideALengthWordAtTheBufferEnd) {
    // After the slide, the lower half holds only what the film had: the
    // half-word at its end is no record, and nothing stale is taken for one.
    for (const std::vector<uint8_t>& tail :
         {std::vector<uint8_t>{0x05}, std::vector<uint8_t>{0x05, 0x00, 0x01}}) {
        Built b;
        b.add(8192);
        b.add(8190);
        b.film.insert(b.film.end(), tail.begin(), tail.end());
        std::vector<Seen> fwd;
        Program p(
            b.film,
            [&](pc::Machine& m) {
                FilmReader r;
                open(m, r);
                pc::FarPtr rec;
                while (film_step(m, r, 1, rec)) fwd.push_back(seen(m, rec));
            },
            "x");
        EXPECT_EQ(p.code, 1) << tail.size();
        EXPECT_EQ(fwd, b.records);
        EXPECT_TRUE(p.host.first_with(23, 13, "Formatfehler in der Filmdatei"));
    }
}

TEST(FilmReader, EmptyFilm) {
    Program p({}, [](pc::Machine& m) {
        FilmReader r;
        open(m, r);
        EXPECT_EQ(r.valid, 0);
        pc::FarPtr rec;
        EXPECT_FALSE(film_step(m, r, 1, rec));
        EXPECT_FALSE(film_step(m, r, -1, rec));
        EXPECT_FALSE(film_step(m, r, 0, rec));
    });
    EXPECT_EQ(p.code, 0);
}

TEST(FilmReader, StepZeroAndOtherSteps) {
    Built b;
    b.add(20);
    b.add(30);
    Program p(b.film, [&](pc::Machine& m) {
        FilmReader r;
        open(m, r);
        pc::FarPtr rec, again;
        EXPECT_FALSE(film_step(m, r, 0, rec)); // before the first record
        ASSERT_TRUE(film_step(m, r, 1, rec));
        ASSERT_TRUE(film_step(m, r, 0, again));
        EXPECT_EQ(again, rec);
        EXPECT_FALSE(film_step(m, r, 2, again));
        EXPECT_FALSE(film_step(m, r, -2, again));
        ASSERT_TRUE(film_step(m, r, 1, rec));
        EXPECT_EQ(seen(m, rec).id, 1u);
        EXPECT_FALSE(film_step(m, r, 1, rec));
        EXPECT_FALSE(film_step(m, r, 0, rec)); // past the last
    });
    EXPECT_EQ(p.code, 0);
}

// A trailer that a backward step reads is changed under the reader, in the
// buffer or in the file; the walk back ends in the format-error box.
struct BackwardFault {
    const char* what;
    uint16_t records, size;
    std::function<void(pc::Machine&, FilmReader&)> change;
    uint32_t returned; // records the walk back returns before the fault
};

void set_last_trailer(pc::Machine& m, FilmReader& r, uint16_t trailer) {
    m.mem.write16(r.buffer + uint16_t(r.position - 2), trailer);
}

TEST(FilmReader, ChangedTrailersMetGoingBackward) {
    const BackwardFault faults[] = {
        {"differs from the length word it leads to", 3, 20,
         [](pc::Machine& m, FilmReader& r) { set_last_trailer(m, r, 12); }, 0},
        {"leads before the start of the film", 3, 20,
         [](pc::Machine& m, FilmReader& r) { set_last_trailer(m, r, 100); }, 0},
        {"record over 8192 bytes", 3, 20,
         [](pc::Machine& m, FilmReader& r) { set_last_trailer(m, r, 9000); }, 0},
        {"in the file, long gone from the buffer", 6, 8000,
         [](pc::Machine& m, FilmReader&) {
             std::fstream f(m.files.resolve("D:\\FILM.VSF").host_path,
                            std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(7998); // record 0's trailer
             f.put(0x33);
         },
         5},
    };
    for (const BackwardFault& f : faults) {
        SCOPED_TRACE(f.what);
        Built b;
        for (int i = 0; i < f.records; i++) b.add(f.size);
        std::vector<Seen> back;
        Program p(
            b.film,
            [&](pc::Machine& m) {
                FilmReader r;
                open_at_end(m, r);
                f.change(m, r);
                pc::FarPtr rec;
                while (film_step(m, r, -1, rec)) back.push_back(seen(m, rec));
                ADD_FAILURE() << "the walk back ended without a format error";
            },
            "x");
        EXPECT_EQ(p.code, 1);
        const std::vector<Seen> want = b.reversed();
        EXPECT_EQ(back, std::vector<Seen>(want.begin(), want.begin() + f.returned));
        EXPECT_TRUE(p.host.first_with(23, 13, "Formatfehler in der Filmdatei"));
        EXPECT_TRUE(p.host.shown.back().blank());
    }
}

TEST(FilmReader, OpenFailures) {
    Program missing({}, [](pc::Machine& m) {
        FilmReader r;
        EXPECT_EQ(player::film_open(m, r, 8192, player::CountedString(80, "D:\\NONE.VSF")), 2);
        EXPECT_EQ(player::film_open(m, r, 8192, player::CountedString(80, "Q:\\FILM.VSF")), 15);
    });
    EXPECT_EQ(missing.code, 0);

    // No memory for the buffer: the error window, then exit 1.
    Program no_memory(
        {},
        [](pc::Machine& m) {
            m.dos.allocate(m.dos_memory.largest_free());
            FilmReader r;
            player::film_open(m, r, 8192, kFilmName);
            ADD_FAILURE() << "film_open returned without memory";
        },
        "a");
    EXPECT_EQ(no_memory.code, 1);
    EXPECT_TRUE(no_memory.host.first_with(25, 12, "Fehler: Nicht gen\x81gend Speicher"));
}

} // namespace
