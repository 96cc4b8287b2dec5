/*
 * Reads one JSON text into a tree of JsonValue by recursive descent, and writes strings in JSON
 * form. The parser's methods share one cursor, `i_`, and one error: value() looks at the next
 * character and hands over to the method for that kind, and array() and object() call value()
 * again for what they hold. Each returns false on a fault, which passes straight up to run(), and
 * run() turns the cursor into the error's position.
 */
#include "tools/vsf/json_value.h"

#include "pc/cp437.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace vsf {

// Null both for a value that is no object and for an absent key, so a caller need not check the
// kind first. The pointer is into this value's map and lasts no longer than the member does.
const JsonValue* JsonValue::get(std::string_view key) const {
    if (kind != Kind::Object) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

namespace {

// string(), array() and object() are entered with `i_` on the opening character and leave it just
// after the closing one. Values are filled in place and must come in fresh.
class Parser {
  public:
    explicit Parser(std::string_view t) : t_(t) {}

    JsonResult run() {
        JsonResult r;
        JsonValue v;
        if (value(v, 0)) {
            space();
            if (i_ == t_.size()) {
                r.value = std::move(v);
                return r;
            }
            fail("text after the value");
        }
        r.at = std::min(i_, t_.size());
        r.what = error_;
        // Columns count bytes from 1: in [1 2] the cursor stands at byte 3, on the 2, and the
        // error reads "column 4: a comma or ] expected in an array".
        r.error = "column " + std::to_string(i_ + 1) + ": " + error_;
        return r;
    }

  private:
    std::string_view t_;
    size_t i_ = 0;
    std::string error_;

    // Keeps the first reason, and returns false so that callers can leave with `return fail(...)`.
    bool fail(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    void space() {
        while (i_ < t_.size() &&
               (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r'))
            ++i_;
    }
    bool word(std::string_view w) {
        // Only the start is compared: of nullx the first four letters are taken, and the caller
        // then stumbles over the x.
        if (t_.substr(i_, w.size()) != w) return fail("not a JSON value");
        i_ += w.size();
        return true;
    }

    bool value(JsonValue& v, int depth) {
        // Each level is a recursive call, so this bounds the stack. The outermost value has depth
        // 0, which lets values at depth 64 through and refuses those at 65.
        if (depth > kJsonDepth) return fail("nested too deeply");
        space();
        if (i_ >= t_.size()) return fail("the text ends where a value should be");
        const char c = t_[i_];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.string);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = c == 't';
            return word(c == 't' ? "true" : "false");
        }
        // A fresh JsonValue is already Null, so there is no kind to set.
        if (c == 'n') return word("null");
        return number(v);
    }

    // Checks the form by hand before converting, because std::from_chars would also take words
    // such as inf and nan. It does not depend on the locale's decimal point.
    bool number(JsonValue& v) {
        const size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        auto digits = [&] {
            const size_t from = i_;
            while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
            return i_ > from;
        };
        if (!digits()) return fail("not a JSON value");
        // The comma expression steps over the point, then wants a digit: "1." is refused.
        if (i_ < t_.size() && t_[i_] == '.' && (++i_, !digits()))
            return fail("a number lacks digits");
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
            if (!digits()) return fail("a number lacks digits");
        }
        v.kind = JsonValue::Kind::Number;
        const auto r = std::from_chars(t_.data() + start, t_.data() + i_, v.number);
        // Reached by well-formed numbers that a double cannot hold, such as 1e999.
        if (r.ec != std::errc()) return fail("a number out of range");
        return true;
    }

    bool hex4(uint32_t& out) {
        if (i_ + 4 > t_.size()) return fail("a \\u escape is cut short");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = t_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= uint32_t(c - 'A' + 10);
            else
                return fail("a \\u escape with a non-hex digit");
        }
        return true;
    }

    bool string(std::string& out) {
        ++i_;
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (c == '"') return true;
            // The cast matters where char is signed: UTF-8 bytes from 80h up would be negative and
            // be refused as control characters.
            if (uint8_t(c) < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and ends as a string that is not
            // closed.
            if (i_ >= t_.size()) break;
            const char e = t_[i_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp;
                if (!hex4(cp)) return false;
                // Characters above FFFFh come as two escapes, a high and a low surrogate: D83Dh
                // and DE00h give 10000h + (3Dh << 10) + 200h = 1F600h.
                if (cp >= 0xD800 && cp < 0xDC00 && t_.substr(i_, 2) == "\\u") {
                    const size_t back = i_;
                    i_ += 2;
                    uint32_t low;
                    if (!hex4(low)) return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        i_ = back;
                }
                // A lone surrogate has no UTF-8 form: the replacement character.
                if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
                pc::utf8_append(out, cp);
                break;
            }
            default:
                return fail("an unknown escape inside a string");
            }
        }
        return fail("a string is not closed");
    }

    bool array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Array;
        ++i_;
        space();
        if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
        for (;;) {
            // The element is made first and parsed in place. After a comma the loop comes back
            // here and needs a value, so [1,] is refused.
            v.array.emplace_back();
            if (!value(v.array.back(), depth + 1)) return false;
            space();
            if (i_ >= t_.size()) return fail("an array is not closed");
            if (t_[i_] == ']') return ++i_, true;
            if (t_[i_] != ',') return fail("a comma or ] expected in an array");
            ++i_;
        }
    }

    bool object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::Object;
        ++i_;
        space();
        if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
        for (;;) {
            // After a comma a name has to follow, so {"a":1,} is refused.
            space();
            if (i_ >= t_.size() || t_[i_] != '"')
                return fail("a member name expected in an object");
            std::string key;
            if (!string(key)) return false;
            space();
            if (i_ >= t_.size() || t_[i_] != ':')
                return fail("a colon expected after a member name");
            ++i_;
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // Of members with the same name the last one stays: {"a":1,"a":2} gives 2.
            v.object.insert_or_assign(std::move(key), std::move(member));
            space();
            if (i_ >= t_.size()) return fail("an object is not closed");
            if (t_[i_] == '}') return ++i_, true;
            if (t_[i_] != ',') return fail("a comma or } expected in an object");
            ++i_;
        }
    }
};

} // namespace

// The result has its own copies of the strings, so `text` need only live through the call.
JsonResult json_parse(std::string_view text) {
    return Parser(text).run();
}

std::string json_quote(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uint8_t(c) < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(uint8_t(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace vsf
