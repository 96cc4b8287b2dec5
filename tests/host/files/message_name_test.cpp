/*
 * Runs host::message_name over a table of raw names and the text expected for them. Printable
 * UTF-8 passes unchanged, control characters and bytes that are not valid UTF-8 become \x with two
 * upper-case hex digits, and a backslash is doubled.
 */
#include "host/message_name.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageName, ControlsAndBytesThatAreNotUtf8AreEscaped) {
    // A literal is split after a hex escape when the next character is itself a hex digit, which
    // the escape would swallow. The NUL case passes its length, 8, because a plain literal would
    // stop at the NUL.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"VORTRAG.VSF", "VORTRAG.VSF"},
        {"sub dir/Rede 2025.vsf", "sub dir/Rede 2025.vsf"},
        {"\x1b]0;owned\x07.vsf", "\\x1B]0;owned\\x07.vsf"},
        {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x95\x94 \xf0\x9f\x8e\xac",
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x95\x94 \xf0\x9f\x8e\xac"},
        {"csi \xc2\x9b"
         "2J",
         "csi \\xC2\\x9B2J"},                   // U+009B, a C1 control
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},     // U+00A0 is printable
        {"cp437 \x81\x9b", "cp437 \\x81\\x9B"}, // not UTF-8
        {"cut \xe2\x95", "cut \\xE2\\x95"},     // a sequence broken off
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xF4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::message_name(c.name), c.shown) << c.shown;
}

} // namespace
