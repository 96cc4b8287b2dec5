/*
 * Turns a comma-separated key script into key words with optional times. parse_key_list cuts the
 * text at commas and each item at its @, then leaves the name to parse_name and the time to
 * parse_ms. Names are tried before single characters. The first bad item drops the keys read so
 * far and gives its number, text and reason, so a caller gets the whole list or none of it.
 */
#include "host/headless/key_list.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

struct NamedKey {
    std::string_view name;
    uint16_t word;
};

constexpr NamedKey kNamed[] = {
    {"Space", pc::keys::kSpace},
    {"Enter", pc::keys::kEnter},
    {"Esc", pc::keys::kEsc},
    {"Tab", pc::keys::kTab},
    {"Backspace", pc::keys::kBackspace},
    {"Up", pc::keys::kUp},
    {"Down", pc::keys::kDown},
    {"Left", pc::keys::kLeft},
    {"Right", pc::keys::kRight},
    {"Home", pc::keys::kHome},
    {"End", pc::keys::kEnd},
    {"PgUp", pc::keys::kPgUp},
    {"PgDn", pc::keys::kPgDn},
    {"Ins", pc::keys::kIns},
    {"Del", pc::keys::kDel},
};

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter for bytes above 0x7F: tolower is undefined for negative values,
               // which a signed char would pass.
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// The one code point `s` consists of, if it is exactly one well-formed
// UTF-8 sequence.
std::optional<char32_t> single_code_point(std::string_view s) {
    pc::Utf8Char c = pc::utf8_decode(s);
    // The length test refuses longer text: "ab" decodes to a first character of length 1, but has
    // size 2.
    if (c.status != pc::Utf8Char::Status::Ok || c.length != s.size()) return std::nullopt;
    return c.cp;
}

// A key name without its time; the error text on failure.
std::optional<ScriptKey> parse_name(std::string_view name, std::string& error) {
    // Ctrl-Break has no key word; the kind alone tells it apart, and the 0 is only a filler.
    if (same_name(name, "Ctrl-Break")) return ScriptKey{ScriptKey::Kind::CtrlBreak, 0, {}};
    // A literal comma would end the item, so it needs a name.
    if (same_name(name, "Comma"))
        return ScriptKey{ScriptKey::Kind::Word, pc::keys::for_char(','), {}};
    for (const auto& n : kNamed)
        if (same_name(name, n.name)) return ScriptKey{ScriptKey::Kind::Word, n.word, {}};
    // A lone "F" is too short for this and stays the letter. "F5" gives 5, while "F13" is out of
    // range, falls through and ends as an unknown key name.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        if (auto n = parse_ms(name.substr(1)); n && *n >= 1 && *n <= 12)
            return ScriptKey{ScriptKey::Kind::Word, pc::keys::fkey(int(*n)), {}};
    }
    auto cp = single_code_point(name);
    if (!cp) {
        error = "unknown key name";
        return std::nullopt;
    }
    // Refuses the control characters: those below the blank, DEL and the range 0x80 to 0x9F.
    if (*cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
        error = "not a printable character";
        return std::nullopt;
    }
    auto byte = pc::unicode_to_cp437(*cp);
    // A character that maps to a byte below 0x20 is refused like one with no byte at all, since as
    // typed input those bytes are control codes.
    if (!byte || *byte < 0x20) {
        error = "not in code page 437";
        return std::nullopt;
    }
    return ScriptKey{ScriptKey::Kind::Word, pc::keys::for_char(*byte), {}};
}

} // namespace

std::optional<uint64_t> parse_ms(std::string_view s) {
    // The digit limit is checked before any arithmetic, which bounds the loop; a number padded
    // with zeros beyond that length is refused too.
    if (s.empty() || s.size() > std::to_string(kMaxMs).size()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
    }
    return v;
}

KeyListResult parse_key_list(std::string_view list) {
    KeyListResult r;
    if (list.empty()) {
        r.ok = true;
        return r;
    }
    size_t pos = 0;
    for (int index = 1;; ++index) {
        size_t comma = list.find(',', pos);
        // For "a,b" the first item starts at 0 and ends at comma 1, and the next starts at 2. The
        // last item has no comma, and a count of npos takes all that remains.
        std::string_view item =
            list.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
        auto fail = [&](const std::string& why) {
            r.keys.clear();
            r.error = "key " + std::to_string(index) + " \"" + std::string(item) + "\": " + why;
            return r;
        };
        // Also catches a trailing comma: "a," leaves an empty second item.
        if (item.empty()) return fail("empty key name (write Comma for a comma)");
        // "@" on its own is the character; a time follows the name.
        size_t at = item.find('@', 1);
        // "Up@1500" splits into "Up" and "1500", and "@@50" into "@" and "50". Without a time, at
        // is npos and the name is the whole item.
        std::string_view name = item.substr(0, at);
        std::string error;
        auto key = parse_name(name, error);
        if (!key) return fail(error);
        if (at != std::string_view::npos) {
            // An @ with nothing after it fails here, as parse_ms refuses empty text.
            auto ms = parse_ms(item.substr(at + 1));
            if (!ms)
                return fail("the time after @ must be a number of milliseconds, 0 to " +
                            std::to_string(kMaxMs));
            key->at_ms = ms;
        }
        r.keys.push_back(*key);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    r.ok = true;
    return r;
}

} // namespace host
