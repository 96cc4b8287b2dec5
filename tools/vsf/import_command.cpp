/*
 * Converts a terminal recording (asciicast) to a film. read_cast() drives the work through two
 * callbacks: the header one makes the recorder and opens the output, the output one feeds the
 * recorder and drains its bytes to the file. Both share `rec`, `file` and `opened`. The file is
 * committed only after the whole cast was read and the recorder finished.
 */
#include "tools/vsf/cast_reader.h"
#include "tools/vsf/commands.h"
#include "tools/vsf/film_recorder.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace vsf {

int import_command(const std::vector<std::string>& args) {
    std::optional<uint64_t> max_pause;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        // The option may stand before, between or after the names; given twice, the last one
        // counts.
        if (args[i] == "--max-pause") {
            if (i + 1 >= args.size() || !(max_pause = parse_seconds(args[i + 1])))
                return command_error("import: --max-pause wants seconds, a number above 0");
            ++i;
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) return command_error("import: vsf import IN.cast FILM.VSF");
    const std::string& cast = names[0];
    const std::string& film = names[1];
    std::ifstream in(cast, std::ios::binary);
    if (!in)
        return command_error("cannot read " + host::message_name(cast) + ": " +
                             std::strerror(errno));

    // The recorder is made when the header says what the cast's player
    // would cut its pauses to. The film appears only once it is whole.
    std::optional<FilmRecorder> rec;
    host::OutputFile file(film);
    bool opened = true;
    // Needs `rec`, so read_cast() must call the header callback before the first output.
    auto drain = [&] {
        const std::vector<uint8_t> b = rec->take();
        file.write(b.data(), b.size());
    };
    CastHandler h;
    h.header = [&](const CastHeader& head) {
        if (head.cols != 80 || head.rows != 25)
            std::fprintf(stderr,
                         "vsf: %s was recorded in %d x %d; it is played in 80 x 25 as a "
                         "terminal of that size shows it\n",
                         host::message_name(cast).c_str(), head.cols, head.rows);
        // The command line goes before the cast's own limit; with neither, the limit stays empty.
        // A header's 2.5 seconds become 2500000 microseconds.
        std::optional<uint64_t> limit = max_pause;
        if (!limit && head.idle_time_limit)
            limit = uint64_t(std::llround(*head.idle_time_limit * 1e6));
        rec.emplace(FilmRecorder::Options{limit, {}});
        opened = file.open();
    };
    uint64_t last_us = 0;
    h.output = [&](uint64_t t, std::string_view data) {
        // After a failed open the rest of the cast is still read but dropped; the error is
        // reported after read_cast().
        if (!opened) return;
        rec->output(t, data);
        drain();
        last_us = t;
    };
    const std::optional<CastError> e = read_cast(in, h);
    // A read error of the stream is told apart from a fault in the cast's text, which is reported
    // with its line and gives exit code 1.
    if (e && in.bad()) return command_error("cannot read " + host::message_name(cast));
    if (e) {
        std::fprintf(stderr, "vsf: %s:%ld: %s\n", host::message_name(cast).c_str(), e->line,
                     e->message.c_str());
        return 1;
    }
    if (!opened) return command_error(file.error());
    // The film ends at the time of the last output, or at 0 without one. Finishing can leave more
    // records, so they are drained before the commit.
    rec->finish(last_us);
    drain();
    if (const std::string error = file.commit(); !error.empty()) return command_error(error);
    return 0;
}

} // namespace vsf
