/*
 * Reads an asciicast from a stream and hands its header, output and resizes to the handler as it
 * goes, so events before a fault have already been delivered. The first line decides the path: a
 * header of version 2 or 3 leads to a loop over one event a line, a version 1 object goes to
 * read_v1, and a first line that is no complete JSON text is read whole by read_whole. On all
 * paths advance() keeps the running time in seconds and micros() turns it into the handler's time.
 */
#include "tools/vsf/cast_reader.h"

#include "tools/vsf/json_value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vsf {

namespace {

enum class Line { Ok, End, TooLong };

Line read_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* b = in.rdbuf();
    for (;;) {
        const int c = b->sgetc();
        // A last line without a line feed still counts as a line; End means that nothing at all
        // was left.
        if (c == std::char_traits<char>::eof()) return line.empty() ? Line::End : Line::Ok;
        b->sbumpc();
        if (c == '\n') return Line::Ok;
        // The line feed is tested first, so a line of exactly kCastLineMax bytes passes. The byte
        // too many goes back into the buffer, and read_rest can go on from there without a gap.
        if (line.size() >= kCastLineMax) {
            b->sungetc();
            return Line::TooLong;
        }
        line.push_back(char(c));
    }
}

bool positive_int(const JsonValue* v, int& out) {
    // The range is tested before the conversion, so int() never gets a value it cannot hold. The
    // comparison with floor refuses fractions such as 80.5.
    if (!v || v->kind != JsonValue::Kind::Number || v->number < 1 || v->number > 1000 ||
        v->number != std::floor(v->number))
        return false;
    out = int(v->number);
    return true;
}

std::optional<std::string> read_version(const JsonValue& v, CastHeader& h) {
    if (v.kind != JsonValue::Kind::Object) return "the header is not a JSON object";
    const JsonValue* version = v.get("version");
    if (!version || version->kind != JsonValue::Kind::Number)
        return "not an asciicast: the header names no version";
    const double n = version->number;
    // Compared as a double, so 2.5 is refused and not cut down to 2.
    if (n != 1 && n != 2 && n != 3) {
        char said[32];
        std::snprintf(said, sizeof said, "%g", n);
        return std::string("an asciicast of version ") + said + "; vsf reads versions 1, 2 and 3";
    }
    h.version = int(n);
    return std::nullopt;
}

std::optional<std::string> read_header(const JsonValue& v, CastHeader& h) {
    // Version 3 keeps the size as cols and rows in a "term" object, the others as width and height
    // in the header itself. h.version must therefore be set before the call.
    const JsonValue* size = h.version == 3 ? v.get("term") : &v;
    if (!size || !positive_int(size->get(h.version == 3 ? "cols" : "width"), h.cols) ||
        !positive_int(size->get(h.version == 3 ? "rows" : "height"), h.rows))
        return h.version == 3 ? "the header lacks term.cols and term.rows from 1 to 1000"
                              : "the header lacks a width and height from 1 to 1000";
    // A limit that is not a number, such as null, is passed over as if it were not there; a number
    // has to be above zero.
    if (const JsonValue* idle = v.get("idle_time_limit");
        idle && idle->kind == JsonValue::Kind::Number) {
        if (idle->number <= 0 || !std::isfinite(idle->number))
            return "idle_time_limit is not a positive number of seconds";
        h.idle_time_limit = idle->number;
    }
    return std::nullopt;
}

// An event's time `t` (from the start, or since the event before when
// `relative`) checked and taken on from `last`, in seconds.
std::optional<std::string> advance(double t, bool relative, double& last) {
    if (!std::isfinite(t) || t < 0) return "negative time";
    const double at = relative ? last + t : t;
    if (at < last) return "time goes back";
    // The bound also keeps micros() in range: a billion seconds are 1e15 microseconds, which fit a
    // 64-bit integer and which a double still holds exactly.
    if (at > 1e9) return "time beyond a billion seconds";
    last = at;
    return std::nullopt;
}

// Gets the running total, not a single delay, so rounding to the nearest microsecond does not add
// up over many events.
uint64_t micros(double seconds) {
    return uint64_t(std::llround(seconds * 1e6));
}

std::optional<CastError> read_v1(const JsonValue& v, const CastHandler& h) {
    CastHeader header;
    header.version = 1;
    if (auto e = read_header(v, header)) return CastError{1, *e};
    const JsonValue* out = v.get("stdout");
    if (!out || out->kind != JsonValue::Kind::Array)
        return CastError{1, "a version 1 asciicast without its \"stdout\" list"};
    // The handler hears nothing until both the size and the "stdout" list have been found.
    if (h.header) h.header(header);
    double last = 0;
    for (size_t i = 0; i < out->array.size(); ++i) {
        const JsonValue& e = out->array[i];
        const std::string which = "stdout event " + std::to_string(i + 1) + ": ";
        if (e.kind != JsonValue::Kind::Array || e.array.size() < 2 ||
            e.array[0].kind != JsonValue::Kind::Number ||
            e.array[1].kind != JsonValue::Kind::String)
            return CastError{1, which + "not [delay, \"text\"]"};
        // Delays add up: 1.5 and then 0.5 put the second event at 2.0 seconds.
        if (auto fault = advance(e.array[0].number, true, last))
            return CastError{1, which + *fault};
        if (h.output) h.output(micros(last), e.array[1].string);
    }
    return std::nullopt;
}

// The rest of `in` after `text`, up to kCastV1Max in all.
bool read_rest(std::istream& in, std::string& text) {
    char block[65536];
    // The last block is usually short: read() then fails, but gcount() still tells how many bytes
    // came. The next round gets none and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        // Tested before appending, so the text never grows beyond kCastV1Max.
        if (text.size() + size_t(in.gcount()) > kCastV1Max) return false;
        text.append(block, size_t(in.gcount()));
    }
    return true;
}

// A cast whose first line is not a JSON text by itself: a version 1 cast
// over many lines, or a fault, told at its line and column.
std::optional<CastError> read_whole(std::istream& in, std::string text, const CastHandler& h) {
    if (!read_rest(in, text))
        return CastError{1, "no line end within " + std::to_string(kCastLineMax >> 20) +
                                " MB, and larger than " + std::to_string(kCastV1Max >> 20) +
                                " MB read whole"};
    if (in.bad()) return CastError{1, "read error"};
    const JsonResult j = json_parse(text);
    if (!j.value) {
        // A text that ends early is at fault on its last line, not after it.
        size_t at = j.at;
        while (at == text.size() && at > 0 && std::isspace(uint8_t(text[at - 1]))) --at;
        const size_t line_start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t column = line_start == std::string::npos || at == 0 ? at + 1 : at - line_start;
        const long line = 1 + long(std::count(text.begin(), text.begin() + long(at), '\n'));
        return CastError{line, "not JSON: column " + std::to_string(column) + ": " + j.what};
    }
    CastHeader header;
    if (auto e = read_version(*j.value, header)) return CastError{1, *e};
    // Only version 1 may spread over several lines. A later version's header that parses only when
    // read whole is refused, as its events are expected one a line.
    if (header.version != 1)
        return CastError{1, "a version " + std::to_string(header.version) +
                                " asciicast's header must be one line"};
    return read_v1(*j.value, h);
}

} // namespace

std::optional<CastError> read_cast(std::istream& in, const CastHandler& h) {
    std::string line;
    const Line first = read_line(in, line);
    if (first == Line::End) return CastError{1, "empty: no asciicast header"};
    if (first == Line::TooLong) return read_whole(in, line, h);
    JsonResult j = json_parse(line);
    if (!j.value) {
        // A fault inside the line is final. One at its very end may only mean that the object goes
        // on in the next line, so the rest is read too. The line feed that read_line dropped is
        // put back to keep lines and columns right.
        if (j.at < line.size()) return CastError{1, "not JSON: " + j.error};
        return read_whole(in, line + '\n', h);
    }
    CastHeader header;
    if (auto e = read_version(*j.value, header)) return CastError{1, *e};
    long n = 1;
    if (header.version == 1) {
        if (auto e = read_v1(*j.value, h)) return e;
        // After a version 1 object that fits on one line only blank lines may follow.
        while (read_line(in, line) == Line::Ok) {
            ++n;
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                return CastError{n, "text after the version 1 asciicast"};
        }
        return std::nullopt;
    }
    if (auto e = read_header(*j.value, header)) return CastError{1, *e};
    if (h.header) h.header(header);
    double last = 0; // seconds from the start
    for (;;) {
        const Line got = read_line(in, line);
        // Counts comment and blank lines too, so that a fault names the line as an editor shows
        // it.
        ++n;
        if (got == Line::TooLong)
            return CastError{n, "line longer than " + std::to_string(kCastLineMax >> 20) + " MB"};
        if (got == Line::End) break;
        // Lets casts with CR LF line ends through. It comes before the blank line test, so a line
        // of a lone CR counts as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header.version == 3 && (line.empty() || line.front() == '#')) continue;
        j = json_parse(line);
        if (!j.value) return CastError{n, "not JSON: " + j.error};
        const JsonValue& e = *j.value;
        if (e.kind != JsonValue::Kind::Array || e.array.size() < 3 ||
            e.array[0].kind != JsonValue::Kind::Number ||
            e.array[1].kind != JsonValue::Kind::String ||
            e.array[2].kind != JsonValue::Kind::String)
            return CastError{n, "an event is not [time, \"code\", \"data\"]"};
        // Done before the code is looked at: in version 3 an event that is passed over still moves
        // the time of those after it.
        if (auto fault = advance(e.array[0].number, header.version == 3, last))
            return CastError{n, *fault};
        const uint64_t t_us = micros(last);
        const std::string& code = e.array[1].string;
        const std::string& data = e.array[2].string;
        if (code == "o") {
            if (h.output) h.output(t_us, data);
        } else if (code == "r") {
            int cols = 0, rows = 0;
            char x = 0;
            // "100x40" gives 100, 'x' and 40. %c takes any character, hence the test for 'x'.
            if (std::sscanf(data.c_str(), "%d%c%d", &cols, &x, &rows) != 3 || x != 'x' ||
                cols < 1 || rows < 1 || cols > 1000 || rows > 1000)
                return CastError{n, "a resize is not \"COLSxROWS\""};
            if (h.resize) h.resize(t_us, cols, rows);
        }
    }
    if (in.bad()) return CastError{n, "read error"};
    return std::nullopt;
}

} // namespace vsf
