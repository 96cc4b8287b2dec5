#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vsf {

// A JSON value, enough for the lines of an asciicast.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string; // UTF-8
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue, std::less<>> object;

    // The member `key` of an object, or null.
    const JsonValue* get(std::string_view key) const;
};

struct JsonResult {
    std::optional<JsonValue> value;
    std::string error; // where and what, when there is no value
    std::string what;  // the error without its column
    size_t at = 0;     // the byte the fault was found at; the text's size when it ends early
};

// One JSON text, nothing but white space after it. Nesting deeper than
// kJsonDepth is refused rather than followed.
JsonResult json_parse(std::string_view text);
constexpr int kJsonDepth = 64;

// JSON's string form of UTF-8 text, quotes included.
std::string json_quote(std::string_view utf8);

} // namespace vsf
