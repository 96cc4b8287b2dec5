/*
 * Cuts a stretch out of a film and joins films end to end. Both commands first open and check
 * every input with open_sound, and only then have write_film open the output, so a faulty input
 * leaves the output file alone. The sources stay open until the writing is done, since the film is
 * handed out in blocks while it is read. A FilmReadError at any stage ends in exit status 2.
 */
#include "tools/vsf/commands.h"
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_edit.h"
#include "tools/vsf/film_recorder.h"

#include "host/message_name.h"
#include "host/output_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>

namespace vsf {

namespace {

int read_failed(const FilmReadError& e) {
    return command_error("cannot read " + host::message_name(e.path) + ": " + e.why);
}

// A film opened and found sound; else the exit status in `status`.
bool open_sound(const std::string& path, FilmSource& film, int& status) {
    // Two kinds of failure: a film that cannot be opened sets status 2, one that opens but fails
    // the check sets 1. A FilmReadError is not caught here, so callers need the call inside their
    // try block.
    std::string why;
    if (!film.open(path.c_str(), why)) {
        status = command_error("cannot read " + host::message_name(path) + ": " + why);
        return false;
    }
    const CheckResult r = check_film(film);
    if (r.sound()) return true;
    // Relies on an unsound result without a forward fault having a backward one.
    std::fprintf(stderr, "vsf: %s: %s (vsf check)\n", host::message_name(path).c_str(),
                 r.forward ? fault_text(*r.forward).c_str()
                           : fault_text(*r.backward, true).c_str());
    status = 1;
    return false;
}

// Seconds, 0 or more, as delay units of 64 ms, the nearest.
std::optional<uint64_t> parse_units(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Zero is allowed here, unlike in parse_seconds, as a cut may start at 0. !(v >= 0) also
    // refuses NaN.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v >= 0) || v > 1e9)
        return std::nullopt;
    // Rounds to the nearest unit: 1 second is 15.625 units and becomes 16, which is 1.024 seconds.
    return uint64_t(std::llround(v * 1e6 / double(FilmRecorder::kUnitUs)));
}

// The film `make` hands out, written to `path` whole or not at all.
int write_film(const std::string& path, const std::function<void(const FilmSink&)>& make) {
    host::OutputFile out(path);
    if (!out.open()) return command_error(out.error());
    try {
        make([&](std::span<const uint8_t> b) { out.write(b.data(), b.size()); });
    } catch (const FilmReadError& e) {
        return read_failed(e);
    }
    // Reached only when `make` has run to its end; a read error returns before the commit. What
    // commit returns decides the result for all the blocks written.
    const std::string e = out.commit();
    return e.empty() ? 0 : command_error(e);
}

} // namespace

int cut_command(const std::vector<std::string>& args) {
    uint64_t from = 0;
    // Stays empty without --to, which keeps "not given" apart from a given 0.
    std::optional<uint64_t> to;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--from" || a == "--to") {
            std::optional<uint64_t> units;
            // The next word is parsed only if there is one. The value then goes to `from`, or to
            // `to`, where emplace() first makes the number that is assigned.
            if (i + 1 >= args.size() || !(units = parse_units(args[i + 1])))
                return command_error("cut: " + a + " wants seconds, a number from 0 on");
            (a == "--from" ? from : to.emplace()) = *units;
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return command_error("cut: unknown option " + a);
        } else {
            // A lone "-" lands here as a name, since an option has more than one character.
            names.push_back(a);
        }
    }
    if (names.size() != 2) return command_error("cut: vsf cut FILM OUT.VSF [--from S] [--to S]");
    FilmSource film;
    int status = 0;
    try {
        if (!open_sound(names[0], film, status)) return status;
        const uint64_t length = film_units(film);
        if (const std::string why = cut_fault(length, from, to); !why.empty()) {
            char lasts[32];
            // Back from units to seconds for the message: 100 units are shown as 6.400.
            std::snprintf(lasts, sizeof lasts, "%.3f",
                          double(length * FilmRecorder::kUnitUs) / 1e6);
            return command_error("cut: " + why + " (" + host::message_name(names[0]) + " lasts " +
                                 lasts + " s)");
        }
    } catch (const FilmReadError& e) {
        return read_failed(e);
    }
    return write_film(names[1], [&](const FilmSink& out) { cut_film(film, from, to, out); });
}

int cat_command(const std::vector<std::string>& args) {
    if (args.size() < 2) return command_error("cat: vsf cat IN.VSF... OUT.VSF");
    for (const std::string& a : args)
        if (a.size() > 1 && a[0] == '-') return command_error("cat: unknown option " + a);
    // Each film sits behind its own pointer so that its address stays the same when the vector
    // grows; `pieces` holds those addresses.
    std::vector<std::unique_ptr<FilmSource>> films;
    std::vector<FilmSource*> pieces;
    try {
        // Stops one short of the end, as the last word is the output.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            films.push_back(std::make_unique<FilmSource>());
            int status = 0;
            if (!open_sound(args[i], *films.back(), status)) return status;
            pieces.push_back(films.back().get());
        }
    } catch (const FilmReadError& e) {
        return read_failed(e);
    }
    return write_film(args.back(), [&](const FilmSink& out) { join_films(pieces, out); });
}

} // namespace vsf
