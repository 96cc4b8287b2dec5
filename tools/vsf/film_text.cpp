/*
 * Turns film records into lines of text and such lines back into records. Going out, dump_film
 * checks each record before record_line writes it, and a payload that fails the content check is
 * written as raw bytes. Coming back, make_film splits the text, parse_line reads each line through
 * a LineParser into a payload, and make_film puts the length words around it. The parser keeps its
 * first error while later reads run on, and a line with an error adds nothing to the film.
 */
#include "tools/vsf/film_text.h"

#include "pc/cp437.h"

#include <cctype>

namespace vsf {

namespace {

const char kHex[] = "0123456789ABCDEF";

void put_hex(std::string& out, uint8_t b) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

// Bytes that show a glyph one can read and type; the rest go as {0xHH}.
bool shows_glyph(uint8_t b) {
    // FFh is the no-break space of code page 437 and would look like 20h, so it goes as hex.
    return b >= 0x20 && b != 0xFF;
}

// Nothing is doubled between the single quotes, as the parser takes exactly one character there: a
// repeated apostrophe is written ''' and reads back.
void put_char_arg(std::string& out, uint8_t ch) {
    if (shows_glyph(ch)) {
        out += '\'';
        out += pc::cp437_to_utf8(ch);
        out += '\'';
    } else {
        out += "0x";
        put_hex(out, ch);
    }
}

// The text must have passed film_check_payload, as the bytes after an escape are read without a
// test against `n`.
void put_text(std::string& out, const uint8_t* text, size_t n) {
    out += '"';
    for (size_t i = 0; i < n;) {
        const uint8_t b = text[i];
        if (b == TEXT_ESC_REPEAT) {
            out += "{rep " + std::to_string(text[i + 1]) + " ";
            put_char_arg(out, text[i + 2]);
            out += '}';
        } else if (b == TEXT_ESC_ATTR) {
            out += "{attr ";
            put_hex(out, text[i + 1]);
            out += '}';
        } else if (b == '{') {
            out += "{{";
        } else if (b == '"') {
            out += "\"\"";
        } else if (shows_glyph(b)) {
            out += pc::cp437_to_utf8(b);
        } else {
            out += "{0x";
            put_hex(out, b);
            out += '}';
        }
        // Steps over an escape's operands too, so that they are not written again as text.
        i += film_text_step(b);
    }
    out += '"';
}

// `fixed` counts the type byte and the record's own fields; the bytes past them are kept so that
// the dump loses none.
void put_extra(std::string& out, std::span<const uint8_t> payload, size_t fixed) {
    if (payload.size() <= fixed) return;
    out += " extra";
    for (size_t i = fixed; i < payload.size(); i++) {
        out += ' ';
        put_hex(out, payload[i]);
    }
}

} // namespace

std::string record_line(std::span<const uint8_t> payload) {
    std::string out;
    const uint16_t length = uint16_t(payload.size());
    // Past this check the fields below are read without further tests of the length.
    if (film_check_payload(payload.data(), length, true) != FilmFault::None) {
        out = "raw";
        for (uint8_t b : payload) {
            out += ' ';
            put_hex(out, b);
        }
        return out;
    }
    const uint8_t type = payload[0];
    // The backward bit is tested first, so 81h is "bwd delay" and only 01h is "both".
    out = type & REC_BACKWARD ? "bwd " : type == REC_PLAIN_DELAY ? "both " : "fwd ";
    switch (type & REC_TYPE_MASK) {
    case REC_TEXT:
        out += "text " + std::to_string(payload[1]) + " " + std::to_string(payload[2]) + " ";
        put_hex(out, payload[3]);
        out += ' ';
        put_text(out, payload.data() + 4, length - 4);
        break;
    case REC_DELAY:
        out += "delay " + std::to_string(film_read16(&payload[1]));
        put_extra(out, payload, 3);
        break;
    case REC_CURSOR_POS:
        out += "pos " + std::to_string(payload[1]) + " " + std::to_string(payload[2]);
        put_extra(out, payload, 3);
        break;
    case REC_CURSOR_SHAPE:
        out += "shape ";
        put_hex(out, payload[1]);
        put_extra(out, payload, 2);
        break;
    }
    return out;
}

std::optional<FaultAt> dump_film(FilmSource& film,
                                 const std::function<void(const std::string& line)>& out) {
    for (uint64_t p = 0; p < film.size();) {
        // Comes before payload(), which needs the record's framing to lie inside the film.
        if (auto fault = check_record(film, p, false)) return fault;
        const std::span<const uint8_t> payload = film.payload(p);
        out(record_line(payload) + '\n');
        p += payload.size() + FILM_FRAMING;
    }
    return std::nullopt;
}

DumpResult dump_film(std::span<const uint8_t> film) {
    DumpResult r;
    FilmSource s(film);
    r.fault = dump_film(s, [&](const std::string& line) { r.text += line; });
    return r;
}

namespace {

struct ParseError {
    // Counted from 1 in bytes, so a character of several UTF-8 bytes moves it by more than one.
    size_t column;
    std::string message;
};

// One line of film text, read left to right.
class LineParser {
  public:
    explicit LineParser(std::string_view line) : s_(line) {}

    std::optional<ParseError> error;

    bool failed() const { return error.has_value(); }
    // Keeps only the first error, so that callers can read several fields in a row and test once
    // at the end.
    void fail(std::string message) {
        if (!error) error = ParseError{i_ + 1, std::move(message)};
    }

    void skip_blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) i_++;
    }
    // At the line's end or a trailing comment.
    bool at_end() {
        skip_blanks();
        return i_ == s_.size() || s_[i_] == '#';
    }
    // Stops at '}' too, so that "{attr 1F}" gives 1F. It can return an empty word without moving.
    std::string_view word() {
        skip_blanks();
        const size_t start = i_;
        while (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '\t' && s_[i_] != '}' &&
               s_[i_] != '"' && s_[i_] != '#')
            i_++;
        return s_.substr(start, i_ - start);
    }

    // On failure returns 0 with i_ back at the word's start, so that the error's column points
    // there: in "fwd pos 300 5" the 300 fails at column 9. Callers cast the result to the width
    // that `max` fits.
    uint32_t number(const char* what, uint32_t max) {
        const size_t at = (skip_blanks(), i_);
        const std::string_view w = word();
        uint64_t v = 0;
        // Longer words are refused, even those of leading zeros, so that a value that wrapped
        // round in v cannot pass.
        bool ok = !w.empty() && w.size() <= 6;
        for (char c : w) ok = ok && std::isdigit(uint8_t(c)), v = v * 10 + uint8_t(c - '0');
        if (!ok || v > max) {
            i_ = at;
            fail(std::string(what) + " must be a number from 0 to " + std::to_string(max) +
                 (w.empty() ? std::string() : ", not '" + std::string(w) + "'"));
            return 0;
        }
        return uint32_t(v);
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }
    uint8_t hex_byte(const char* what) {
        const size_t at = (skip_blanks(), i_);
        const std::string_view w = word();
        if (w.size() != 2 || hex_digit(w[0]) < 0 || hex_digit(w[1]) < 0) {
            i_ = at;
            fail(std::string(what) + " must be two hex digits" +
                 (w.empty() ? std::string() : ", not '" + std::string(w) + "'"));
            return 0;
        }
        return uint8_t(hex_digit(w[0]) << 4 | hex_digit(w[1]));
    }
    // Takes the four characters 0xHH or nothing at all, so that the caller can try another form at
    // the same place. It skips no blanks.
    std::optional<uint8_t> hex_prefixed() {
        if (s_.substr(i_, 2) != "0x" || i_ + 4 > s_.size() || hex_digit(s_[i_ + 2]) < 0 ||
            hex_digit(s_[i_ + 3]) < 0)
            return std::nullopt;
        const uint8_t b = uint8_t(hex_digit(s_[i_ + 2]) << 4 | hex_digit(s_[i_ + 3]));
        i_ += 4;
        return b;
    }

    void extra(std::vector<uint8_t>& payload) {
        if (at_end()) return;
        const size_t at = i_;
        if (word() != "extra") {
            i_ = at;
            fail("unexpected '" + std::string(rest()) + "' after the record's fields");
            return;
        }
        while (!failed() && !at_end()) payload.push_back(hex_byte("an extra byte"));
    }

    // A character of text as its code page 437 byte.
    std::optional<uint8_t> glyph() {
        const pc::Utf8Char c = pc::utf8_decode(s_.substr(i_));
        if (c.status != pc::Utf8Char::Status::Ok) {
            fail("invalid UTF-8");
            return std::nullopt;
        }
        // The glyphs that code page 437 has for bytes below 20h are code points of their own, such
        // as U+263A, and get past this test; only real control characters stop here.
        if (c.cp < 0x20 || c.cp == 0x7F) {
            fail("control character in text: write it as {0x" + std::string(1, kHex[c.cp >> 4]) +
                 kHex[c.cp & 15] + "}");
            return std::nullopt;
        }
        const std::optional<uint8_t> b = pc::unicode_to_cp437(c.cp);
        if (!b) {
            fail("'" + std::string(s_.substr(i_, c.length)) + "' has no code page 437 character");
            return std::nullopt;
        }
        i_ += c.length;
        return b;
    }

    // Reads "a""b" as a"b: two quotes together are one quote of text, and a single one ends it.
    void text(std::vector<uint8_t>& out) {
        skip_blanks();
        if (i_ == s_.size() || s_[i_] != '"') return fail("the text must start with '\"'");
        i_++;
        while (!failed()) {
            if (i_ == s_.size()) return fail("the text has no closing '\"'");
            const char c = s_[i_];
            if (c == '"' && s_.substr(i_, 2) != "\"\"") {
                i_++;
                return;
            }
            // Must come before the test for a lone '{', or "{{" would start an escape.
            if (c == '"' || s_.substr(i_, 2) == "{{") {
                out.push_back(uint8_t(c));
                i_ += 2;
            } else if (c == '{') {
                i_++;
                escape(out);
            } else if (const size_t at = i_; const auto b = glyph()) {
                // Such a byte, left bare in the text, would take the characters after it as its
                // operands. `at` brings the column back to the glyph, which glyph() has already
                // passed.
                if (*b == TEXT_ESC_REPEAT || *b == TEXT_ESC_ATTR) {
                    i_ = at;
                    return fail("that glyph is the byte of the " +
                                std::string(*b == TEXT_ESC_REPEAT ? "{rep}" : "{attr}") +
                                " escape and cannot stand in text; write {rep 1 0x0" +
                                char('0' + *b) + "}");
                }
                out.push_back(*b);
            }
        }
    }

    std::string_view rest() const { return s_.substr(i_); }

  private:
    std::string_view s_;
    size_t i_ = 0;

    // Starts after the '{' and ends after the '}'. When the '}' is missing, bytes are already in
    // `out`; the error makes make_film drop them with the line.
    void escape(std::vector<uint8_t>& out) {
        skip_blanks();
        // Tried before word(), which would take 0xHH for an unknown escape name.
        if (const auto b = hex_prefixed()) {
            if (*b == TEXT_ESC_REPEAT || *b == TEXT_ESC_ATTR)
                return fail("{0x0" + std::string(1, char('0' + *b)) +
                            "} is an escape byte; write {rep ...} or {attr ...}");
            out.push_back(*b);
        } else {
            const size_t at = i_;
            const std::string_view w = word();
            if (w == "rep") {
                const uint8_t count = uint8_t(number("the repeat count", 255));
                if (failed()) return;
                skip_blanks();
                // Unlike plain text, this place may hold an escape byte: after the repeat escape
                // and its count it is data.
                std::optional<uint8_t> ch = hex_prefixed();
                if (!ch && s_.substr(i_, 1) == "'") {
                    i_++;
                    ch = glyph();
                    if (!ch) return;
                    if (s_.substr(i_, 1) != "'")
                        return fail("the repeated character needs a closing \"'\"");
                    i_++;
                }
                if (!ch) return fail("the repeated character must be 'c' or 0xHH");
                out.insert(out.end(), {TEXT_ESC_REPEAT, count, *ch});
            } else if (w == "attr") {
                const uint8_t a = hex_byte("the attribute");
                if (failed()) return;
                out.insert(out.end(), {TEXT_ESC_ATTR, a});
            } else {
                i_ = at;
                return fail("unknown escape {" + std::string(w) +
                            "}: use {rep N 'c'}, {attr HH}, {0xHH} or {{");
            }
        }
        skip_blanks();
        if (i_ == s_.size() || s_[i_] != '}') return fail("the escape needs a closing '}'");
        i_++;
    }
};

// Fills `payload` as it reads, so after an error it holds a partial record; use it only when
// nothing is returned.
std::optional<ParseError> parse_line(std::string_view line, std::vector<uint8_t>& payload) {
    LineParser p(line);
    const std::string_view first = p.word();
    // Raw bytes get no check of type or content, as they carry payloads that the other forms
    // cannot. An empty word is an error in hex_byte, so each round of the loop moves on or ends
    // it.
    if (first == "raw") {
        while (!p.failed() && !p.at_end()) payload.push_back(p.hex_byte("a raw byte"));
        return p.error;
    }
    // For fwd and bwd this is the type's direction bit. For both, 1 is only a mark and must not be
    // OR-ed into a type; the test for "delay" below keeps it from the other kinds.
    uint8_t dir;
    if (first == "fwd")
        dir = 0;
    else if (first == "bwd")
        dir = REC_BACKWARD;
    else if (first == "both")
        dir = 1;
    else {
        p.fail("a record starts with fwd, bwd, both or raw, not '" + std::string(first) + "'");
        return p.error;
    }
    const std::string_view kind = p.word();
    if (dir == 1 && kind != "delay") {
        p.fail("only a delay plays both ways");
        return p.error;
    }
    if (kind == "text") {
        payload.push_back(dir | REC_TEXT);
        payload.push_back(uint8_t(p.number("the column", 255)));
        payload.push_back(uint8_t(p.number("the row", 255)));
        payload.push_back(p.hex_byte("the attribute"));
        p.text(payload);
        if (!p.failed() && !p.at_end())
            p.fail("unexpected '" + std::string(p.rest()) + "' after the text");
        return p.error;
    }
    if (kind == "delay") {
        // The forward delay is the plain one, so it has one spelling only.
        if (dir == 0) {
            p.fail("a forward delay plays both ways: write 'both delay'");
            return p.error;
        }
        const uint16_t d = uint16_t(p.number("the delay", 65535));
        payload.insert(payload.end(),
                       {uint8_t(dir == 1 ? REC_PLAIN_DELAY : REC_BACKWARD | REC_DELAY), uint8_t(d),
                        uint8_t(d >> 8)});
    } else if (kind == "pos") {
        payload.push_back(dir | REC_CURSOR_POS);
        payload.push_back(uint8_t(p.number("the column", 255)));
        payload.push_back(uint8_t(p.number("the row", 255)));
    } else if (kind == "shape") {
        payload.push_back(dir | REC_CURSOR_SHAPE);
        payload.push_back(p.hex_byte("the shape"));
    } else {
        p.fail("unknown record kind '" + std::string(kind) + "': text, delay, pos or shape");
        return p.error;
    }
    if (!p.failed()) p.extra(payload);
    return p.error;
}

} // namespace

// On an error, the film returned still holds the records of the lines before it.
MakeResult make_film(std::string_view text) {
    MakeResult r;
    int number = 0;
    while (!text.empty()) {
        number++;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LineParser blank(line);
        // Also true at a '#', so comment lines are passed over, though they count in the line
        // number.
        if (blank.at_end()) continue;

        std::vector<uint8_t> payload;
        if (auto e = parse_line(line, payload)) {
            r.error = TextError{number, "column " + std::to_string(e->column) + ": " + e->message};
            return r;
        }
        // Must come before the cast below, which would wrap a longer length round to a wrong one.
        if (payload.size() > FILM_LENGTH_MAX) {
            r.error = TextError{
                number, "record of " + std::to_string(payload.size() + FILM_FRAMING) +
                            " bytes is over the limit of " + std::to_string(FILM_RECORD_MAX)};
            return r;
        }
        const uint16_t length = uint16_t(payload.size());
        // The length stands on both sides, low byte first, so that a film can be walked from
        // either end: "both delay 300" gives 03 00 01 2C 01 03 00.
        r.film.insert(r.film.end(), {uint8_t(length), uint8_t(length >> 8)});
        r.film.insert(r.film.end(), payload.begin(), payload.end());
        r.film.insert(r.film.end(), {uint8_t(length), uint8_t(length >> 8)});
    }
    return r;
}

} // namespace vsf
