/*
 * Reads an asciicast line by line and passes its header, output and resizes to the handler's
 * callbacks. The first JSON line must be the header, whose version decides where the size is found
 * and how event times are counted. Times are turned into microseconds from the start and may not
 * run backwards. Reading stops at the first fault, so callbacks may already have run when an error
 * is returned.
 */
#include "tools/vsf/cast_reader.h"

#include "tools/vsf/json_value.h"

#include <cmath>
#include <vector>

namespace vsf {

namespace {

enum class Line { Ok, End, TooLong };

// Reads from the stream buffer so that the length is checked before each byte is stored. A last
// line without a line feed still counts as Ok; End means that nothing was left. A blank line is Ok
// with `line` empty.
Line read_line(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* b = in.rdbuf();
    for (;;) {
        const int c = b->sbumpc();
        if (c == std::char_traits<char>::eof()) return line.empty() ? Line::End : Line::Ok;
        if (c == '\n') return Line::Ok;
        if (line.size() >= kCastLineMax) return Line::TooLong;
        line.push_back(char(c));
    }
}

// Takes a null pointer, so the result of a lookup can be passed straight in. Fractions such as
// 80.5 are refused, and `out` is then left as it was.
bool positive_int(const JsonValue* v, int& out) {
    if (!v || v->kind != JsonValue::Kind::Number || v->number < 1 || v->number > 1000 ||
        v->number != std::floor(v->number))
        return false;
    out = int(v->number);
    return true;
}

// Returns the fault as text; null means that the header is good.
std::optional<std::string> read_header(const JsonValue& v, CastHeader& h) {
    if (v.kind != JsonValue::Kind::Object) return "the header is not a JSON object";
    const JsonValue* version = v.get("version");
    if (!version || version->kind != JsonValue::Kind::Number ||
        (version->number != 2 && version->number != 3))
        return "not an asciicast of version 2 or 3";
    h.version = int(version->number);
    // Version 2 has width and height at the top level, version 3 has cols and rows inside "term".
    const JsonValue* size = h.version == 2 ? &v : v.get("term");
    if (!size || !positive_int(size->get(h.version == 2 ? "width" : "cols"), h.cols) ||
        !positive_int(size->get(h.version == 2 ? "height" : "rows"), h.rows))
        return h.version == 2 ? "the header lacks a width and height from 1 to 1000"
                              : "the header lacks term.cols and term.rows from 1 to 1000";
    if (const JsonValue* idle = v.get("idle_time_limit");
        idle && idle->kind == JsonValue::Kind::Number) {
        if (idle->number <= 0 || !std::isfinite(idle->number))
            return "idle_time_limit is not a positive number of seconds";
        // The limit is handed on in the header; the event times below are not shortened by it.
        h.idle_time_limit = idle->number;
    }
    return std::nullopt;
}

} // namespace

std::optional<CastError> read_cast(std::istream& in, const CastHandler& h) {
    std::string line;
    long n = 0;
    CastHeader header;
    bool have_header = false;
    double last = 0; // seconds from the start
    for (;;) {
        const Line got = read_line(in, line);
        // Counted before any line is skipped, so that errors name the line as it stands in the
        // file.
        ++n;
        if (got == Line::TooLong)
            return CastError{n, "line longer than " + std::to_string(kCastLineMax >> 20) + " MB"};
        if (got == Line::End) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comments and blank lines are skipped only after a version 3 header. Elsewhere they go to
        // the JSON parser like other lines.
        if (have_header && header.version == 3 && (line.empty() || line.front() == '#')) continue;
        JsonResult j = json_parse(line);
        if (!j.value) return CastError{n, "not JSON: " + j.error};
        if (!have_header) {
            if (auto e = read_header(*j.value, header)) return CastError{n, *e};
            have_header = true;
            if (h.header) h.header(header);
            continue;
        }
        const JsonValue& e = *j.value;
        if (e.kind != JsonValue::Kind::Array || e.array.size() < 3 ||
            e.array[0].kind != JsonValue::Kind::Number ||
            e.array[1].kind != JsonValue::Kind::String ||
            e.array[2].kind != JsonValue::Kind::String)
            return CastError{n, "an event is not [time, \"code\", \"data\"]"};
        const double t = e.array[0].number;
        if (!std::isfinite(t) || t < 0) return CastError{n, "negative time"};
        // Times 1.0 and 1.5 in version 2 mean the same as 1.0 and 0.5 in version 3, where each
        // adds to the last.
        const double at = header.version == 2 ? t : last + t;
        if (at < last) return CastError{n, "time goes back"};
        // This bound keeps the product below at 1e15 or less, well within what llround can return.
        if (at > 1e9) return CastError{n, "time beyond a billion seconds"};
        last = at;
        const uint64_t t_us = uint64_t(std::llround(at * 1e6));
        const std::string& code = e.array[1].string;
        const std::string& data = e.array[2].string;
        if (code == "o") {
            if (h.output) h.output(t_us, data);
        } else if (code == "r") {
            int cols = 0, rows = 0;
            char x = 0;
            if (std::sscanf(data.c_str(), "%d%c%d", &cols, &x, &rows) != 3 || x != 'x' ||
                cols < 1 || rows < 1 || cols > 1000 || rows > 1000)
                return CastError{n, "a resize is not \"COLSxROWS\""};
            // Callbacks may be left unset, but the data of a resize is checked all the same.
            if (h.resize) h.resize(t_us, cols, rows);
        }
    }
    if (!have_header) return CastError{1, "empty: no asciicast header"};
    if (in.bad()) return CastError{n, "read error"};
    return std::nullopt;
}

} // namespace vsf
