/*
 * Feeds comma-separated key lists to host::parse_key_list and checks the keys or the error that
 * comes back. An entry is a key name or a single character, with an optional @ and a time in
 * milliseconds. A good list yields its keys in written order, even when their times run backwards;
 * a bad one yields no keys at all, only a message.
 */
#include "host/headless/key_list.h"

#include "pc/keyboard.h"

#include <gtest/gtest.h>

namespace {

using host::ScriptKey;
using K = ScriptKey::Kind;

// Without `at` the key is untimed, which is not the same as a time of 0.
ScriptKey word(uint16_t w, std::optional<uint64_t> at = {}) {
    return {K::Word, w, at};
}

struct Good {
    const char* list;
    std::vector<ScriptKey> want;
};

TEST(KeyList, ParsesNamesCharactersAndTimes) {
    // Names match in either case, but single characters keep theirs: "B" gives 0x42. Umlauts carry
    // their code page 437 byte, so ä ends in 0x84. A comma separates entries and must be written
    // as "Comma", while a leading @ is the character itself: "@@30" is @ at 30 ms. "F,1" is two
    // keys, not F1.
    const Good cases[] = {
        {"", {}},
        {"a", {word(0x1E61)}},
        {"B@500", {word(0x3042, 500)}},
        {"+,ä,ß", {word(0x0D2B), word(0x2884), word(0x0CE1)}},
        {"Ä@0,Ü", {word(0x288E, 0), word(0x1A9A)}},
        {"Space,Enter,Esc,Tab,Backspace",
         {word(pc::keys::kSpace), word(pc::keys::kEnter), word(pc::keys::kEsc),
          word(pc::keys::kTab), word(pc::keys::kBackspace)}},
        {"Up,Down,Left,Right,Home,End,PgUp,PgDn,Ins,Del",
         {word(pc::keys::kUp), word(pc::keys::kDown), word(pc::keys::kLeft), word(pc::keys::kRight),
          word(pc::keys::kHome), word(pc::keys::kEnd), word(pc::keys::kPgUp), word(pc::keys::kPgDn),
          word(pc::keys::kIns), word(pc::keys::kDel)}},
        {"F1,F10,F11@7,F12",
         {word(pc::keys::kF1), word(pc::keys::kF10), word(pc::keys::kF11, 7),
          word(pc::keys::kF12)}},
        {"enter,ESC,pgdn,f3",
         {word(pc::keys::kEnter), word(pc::keys::kEsc), word(pc::keys::kPgDn), word(0x3D00)}},
        {"Comma,Comma@20", {word(0x332C), word(0x332C, 20)}},
        {"Ctrl-Break@100,ctrl-break", {{K::CtrlBreak, 0, 100}, {K::CtrlBreak, 0, {}}}},
        {"@,@@30", {word(0x0340), word(0x0340, 30)}},
        {"F,1", {word(0x2146), word(0x0231)}},
        {"x@300,y@100", {word(0x2D78, 300), word(0x1579, 100)}},
    };
    for (const auto& c : cases) {
        auto r = host::parse_key_list(c.list);
        EXPECT_TRUE(r.ok) << c.list << ": " << r.error;
        EXPECT_EQ(r.keys, c.want) << c.list;
    }
}

TEST(KeyList, RejectsBadListsWithTheKeyNamed) {
    struct Bad {
        const char* list;
        const char* error_part;
    };
    // Keys are counted from 1 in the messages, and an empty entry is an error, though an empty
    // list is not. Blanks are not trimmed. The time of twenty nines exceeds 64 bits (at most
    // 18446744073709551615) and must be refused rather than wrap round.
    const Bad cases[] = {
        {",", "key 1 \"\": empty key name"},
        {"a,", "key 2 \"\": empty key name"},
        {"a,,b", "key 2"},
        {"Enterr", "key 1 \"Enterr\": unknown key name"},
        {"F13", "unknown key name"},
        {"F0", "unknown key name"},
        {"ab", "unknown key name"},
        {"a@", "milliseconds"},
        {"a@1x", "milliseconds"},
        {"a@-5", "milliseconds"},
        {"a@99999999999999999999", "milliseconds"},
        {"\x01", "not a printable character"},
        {"\xE2\x82\xAC", "not in code page 437"}, // the euro sign
        {"\xC3", "unknown key name"},             // cut-off UTF-8
        {" a", "unknown key name"},
    };
    for (const auto& c : cases) {
        auto r = host::parse_key_list(c.list);
        EXPECT_FALSE(r.ok) << c.list;
        // The good key in "a,,b" must not come through either.
        EXPECT_TRUE(r.keys.empty()) << c.list;
        EXPECT_NE(r.error.find(c.error_part), std::string::npos) << c.list << ": " << r.error;
    }
}

} // namespace
