#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// One key of a typing script.
struct ScriptKey {
    enum class Kind : uint8_t { Word, CtrlBreak };
    Kind kind = Kind::Word;
    uint16_t word = 0;             // BIOS key word for Kind::Word
    std::optional<uint64_t> at_ms; // unset: typed when the program waits with an empty buffer

    bool operator==(const ScriptKey&) const = default;
};

struct KeyListResult {
    bool ok = false;
    std::vector<ScriptKey> keys;
    std::string error; // set when !ok
};

// "a,B@500,Enter,Comma@1200,Ctrl-Break": comma-separated key names, each
// optionally followed by @MS. A name is one printable character (UTF-8, in
// code page 437) or one of the key names (Enter, F1, PgUp, ...; any case).
KeyListResult parse_key_list(std::string_view list);

// A count of milliseconds in decimal digits, at most kMaxMs (15 digits,
// some 31,000 years: as microseconds it still fits the machine's clock).
constexpr uint64_t kMaxMs = 999'999'999'999'999;
std::optional<uint64_t> parse_ms(std::string_view s);

} // namespace host
