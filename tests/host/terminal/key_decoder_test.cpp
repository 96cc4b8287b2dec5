/*
 * Feeds byte strings, as a terminal sends them, to host::decode_key and compares the PC key words,
 * the swallowed bytes and the bytes still waiting with a table. The decoder tests go through
 * decode_all, which calls the decoder again on the rest of the input until all is taken or the
 * decoder asks for more. One test runs the table as written, the other cuts its inputs at each
 * length to see that decoding ends. The parser host::csi_params is checked apart from that, on
 * parameter text alone.
 */
#include "host/terminal/csi_params.h"
#include "host/terminal/key_decoder.h"

#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::decode_key;
using host::KeyDecode;
namespace k = pc::keys;

// The decoder reports a break by its kind and not as a word, so the lists need a value of their
// own to show where among the keys it came.
constexpr uint16_t kBreak = 0xFFFF; // stands for Ctrl-Break in the lists below

struct Decoded {
    std::vector<uint16_t> keys;
    size_t skipped = 0;
    size_t left = 0; // bytes waiting for more
};

// more goes to the decoder unchanged: true means further bytes may follow, false that the time for
// them is up. With "a\x1b[2" and more true, the first call takes one byte and gives 0x1E61, the
// second asks for more at pos 1, and left is 4 - 1 = 3.
Decoded decode_all(std::string_view in, bool more) {
    Decoded d;
    size_t pos = 0;
    while (pos < in.size()) {
        KeyDecode r = decode_key(in.substr(pos), more);
        if (r.kind == KeyDecode::Kind::NeedMore) {
            d.left = in.size() - pos;
            break;
        }
        // EXPECT_GT only records the failure and goes on, so the break below is what keeps a
        // length of zero from looping for ever.
        EXPECT_GT(r.length, 0u) << "no progress in " << testing::PrintToString(in);
        if (r.length == 0) break;
        if (r.kind == KeyDecode::Kind::Key) d.keys.push_back(r.word);
        if (r.kind == KeyDecode::Kind::Break) d.keys.push_back(kBreak);
        if (r.kind == KeyDecode::Kind::Skip) d.skipped += r.length;
        pos += r.length;
    }
    return d;
}

// One input with all it should give. The input is a std::string and not a C string because one
// case is a single zero byte, which a C string would take for its end.
struct Case {
    const char* what;
    std::string in;
    std::vector<uint16_t> keys;
    size_t skipped = 0;
    size_t left = 0;
    // With more false an unfinished sequence has to be settled at once: a lone \x1b gives Esc
    // instead of left = 1.
    bool more = true;
};

// The zero in front makes the index the key's number, so that kF[1] is F1.
const uint16_t kF[13] = {0,           k::fkey(1),  k::fkey(2), k::fkey(3), k::fkey(4),
                         k::fkey(5),  k::fkey(6),  k::fkey(7), k::fkey(8), k::fkey(9),
                         k::fkey(10), k::fkey(11), k::fkey(12)};

// A key word has the scan code in the high byte and the character in the low one: 0x1E61 is scan
// code 0x1E with 'a', 0x61. Characters beyond ASCII arrive as UTF-8 and leave in the PC's code
// page, ä as 0x84; € has no place there, so its three bytes are skipped. The literals for Alt with
// a digit are split because \x1b1 would be read as one hex escape. In the last case 42 bytes
// arrive, 32 are given up and ten are typed as '1', 0x0231.
const Case kCases[] = {
    // Characters
    {"letter", "a", {0x1E61}},
    {"capital", "Z", {0x2C5A}},
    {"digit", "7", {0x0837}},
    {"space", " ", {k::kSpace}},
    {"umlaut a", "ä", {0x2884}},
    {"umlaut U", "Ü", {0x1A9A}},
    {"sharp s", "ß", {0x0CE1}},
    {"no such character", "€x", {0x2D78}, 3},
    {"stray continuation byte", "\x84x", {0x2D78}, 1},
    {"ctrl letter", "\x01", {0x1E01}},
    {"ctrl space", std::string(1, '\0'), {0x0300}},
    // Keys with a control byte
    {"enter CR", "\r", {k::kEnter}},
    {"enter LF", "\n", {k::kEnter}},
    {"tab", "\t", {k::kTab}},
    {"backspace DEL", "\x7f", {k::kBackspace}},
    {"backspace BS", "\b", {k::kBackspace}},
    {"ctrl-c", "\x03", {kBreak}},
    // Arrows
    {"up CSI", "\x1b[A", {k::kUp}},
    {"down CSI", "\x1b[B", {k::kDown}},
    {"right CSI", "\x1b[C", {k::kRight}},
    {"left CSI", "\x1b[D", {k::kLeft}},
    {"up SS3", "\x1bOA", {k::kUp}},
    {"down SS3", "\x1bOB", {k::kDown}},
    {"right SS3", "\x1bOC", {k::kRight}},
    {"left SS3", "\x1bOD", {k::kLeft}},
    // Home, End and the block above the arrows
    {"home VT220", "\x1b[1~", {k::kHome}},
    {"home xterm", "\x1b[H", {k::kHome}},
    {"home SS3", "\x1bOH", {k::kHome}},
    {"home rxvt", "\x1b[7~", {k::kHome}},
    {"end VT220", "\x1b[4~", {k::kEnd}},
    {"end xterm", "\x1b[F", {k::kEnd}},
    {"end SS3", "\x1bOF", {k::kEnd}},
    {"end rxvt", "\x1b[8~", {k::kEnd}},
    {"page up", "\x1b[5~", {k::kPgUp}},
    {"page down", "\x1b[6~", {k::kPgDn}},
    {"insert", "\x1b[2~", {k::kIns}},
    {"delete", "\x1b[3~", {k::kDel}},
    // Function keys
    {"F1 xterm", "\x1bOP", {kF[1]}},
    {"F2 xterm", "\x1bOQ", {kF[2]}},
    {"F3 xterm", "\x1bOR", {kF[3]}},
    {"F4 xterm", "\x1bOS", {kF[4]}},
    {"F1 VT220", "\x1b[11~", {kF[1]}},
    {"F2 VT220", "\x1b[12~", {kF[2]}},
    {"F3 VT220", "\x1b[13~", {kF[3]}},
    {"F4 VT220", "\x1b[14~", {kF[4]}},
    {"F1 Linux", "\x1b[[A", {kF[1]}},
    {"F2 Linux", "\x1b[[B", {kF[2]}},
    {"F3 Linux", "\x1b[[C", {kF[3]}},
    {"F4 Linux", "\x1b[[D", {kF[4]}},
    {"F5 Linux", "\x1b[[E", {kF[5]}},
    {"F5", "\x1b[15~", {kF[5]}},
    {"F6", "\x1b[17~", {kF[6]}},
    {"F7", "\x1b[18~", {kF[7]}},
    {"F8", "\x1b[19~", {kF[8]}},
    {"F9", "\x1b[20~", {kF[9]}},
    {"F10", "\x1b[21~", {kF[10]}},
    {"F11", "\x1b[23~", {kF[11]}},
    {"F12", "\x1b[24~", {kF[12]}},
    // Shift, Ctrl and Alt give the PC's own words; Shift leaves the grey
    // keys as they are.
    {"ctrl left xterm", "\x1b[1;5D", {0x7300}},
    {"ctrl right xterm", "\x1b[1;5C", {0x7400}},
    {"ctrl up xterm", "\x1b[1;5A", {0x8D00}},
    {"alt down xterm", "\x1b[1;3B", {0xA000}},
    {"shift up xterm", "\x1b[1;2A", {k::kUp}},
    {"ctrl home xterm", "\x1b[1;5H", {0x7700}},
    {"alt end xterm", "\x1b[1;3F", {0x9F00}},
    {"ctrl shift end xterm", "\x1b[1;6F", {0x7500}},
    {"ctrl alt left xterm", "\x1b[1;7D", {0x9B00}},
    {"meta left xterm", "\x1b[1;9D", {0x9B00}},
    {"shift F1 xterm", "\x1b[1;2P", {0x5400}},
    {"ctrl F4 xterm", "\x1b[1;5S", {0x6100}},
    {"alt F2 xterm", "\x1b[1;3Q", {0x6900}},
    {"shift F5", "\x1b[15;2~", {0x5800}},
    {"shift F10", "\x1b[21;2~", {0x5D00}},
    {"ctrl F10", "\x1b[21;5~", {0x6700}},
    {"alt F10", "\x1b[21;3~", {0x7100}},
    {"shift F11", "\x1b[23;2~", {0x8700}},
    {"ctrl F12", "\x1b[24;5~", {0x8A00}},
    {"alt F12", "\x1b[24;3~", {0x8C00}},
    {"ctrl page up", "\x1b[5;5~", {0x8400}},
    {"ctrl page down", "\x1b[6;5~", {0x7600}},
    {"alt page up", "\x1b[5;3~", {0x9900}},
    {"ctrl insert", "\x1b[2;5~", {0x9200}},
    {"ctrl delete", "\x1b[3;5~", {0x9300}},
    {"alt delete", "\x1b[3;3~", {0xA300}},
    {"shift delete", "\x1b[3;2~", {k::kDel}},
    {"ctrl up old xterm", "\x1bO5A", {0x8D00}},
    {"shift F1 old xterm", "\x1bO2P", {0x5400}},
    {"shift up rxvt", "\x1b[a", {k::kUp}},
    {"ctrl down rxvt", "\x1bOb", {0x9100}},
    {"ctrl left rxvt", "\x1bOd", {0x7300}},
    {"shift delete rxvt", "\x1b[3$", {k::kDel}},
    {"ctrl insert rxvt", "\x1b[2^", {0x9200}},
    {"ctrl shift home rxvt", "\x1b[7@", {0x7700}},
    {"ctrl F1 rxvt", "\x1b[11^", {0x5E00}},
    {"shift F3 rxvt", "\x1b[25~", {0x5600}},
    {"shift F10 rxvt", "\x1b[34~", {0x5D00}},
    {"ctrl shift F10 rxvt", "\x1b[34^", {0x6700}},
    {"shift F12 rxvt", "\x1b[24$", {0x8800}},
    {"ctrl F11 rxvt", "\x1b[23^", {0x8900}},
    {"alt left rxvt", "\x1b\x1b[D", {0x9B00}},
    {"alt F1 rxvt", "\x1b\x1b[11~", {0x6800}},
    {"alt ctrl up rxvt", "\x1b\x1bOa", {0x9800}},
    {"shift tab", "\x1b[Z", {0x0F00}},
    {"alt letter", "\x1bx", {0x2D00}},
    {"alt capital", "\x1bQ", {0x1000}},
    {"alt digit",
     "\x1b"
     "1",
     {0x7800}},
    {"alt zero",
     "\x1b"
     "0",
     {0x8100}},
    {"alt minus", "\x1b-", {0x8200}},
    {"alt equals", "\x1b=", {0x8300}},
    {"alt punctuation", "\x1b.", {0x3400}},
    {"keypad enter", "\x1bOM", {k::kEnter}},
    {"keypad digit", "\x1bOp", {0x0B30}},
    // Several keys in one read
    {"letters and keys", "ab\x1b[A\r", {0x1E61, 0x3062, k::kUp, k::kEnter}},
    {"sequences back to back", "\x1b[A\x1bOB\x1b[6~", {k::kUp, k::kDown, k::kPgDn}},
    {"esc before a key", "\x1b\x1b\r", {k::kEsc, k::kEsc, k::kEnter}},
    {"umlauts in a row", "äöü", {0x2884, 0x2794, 0x1A81}},
    {"break among keys", "j\x03n", {0x246A, kBreak, 0x316E}},
    // Unfinished: more is awaited
    {"lone esc", "\x1b", {}, 0, 1},
    {"two escs", "\x1b\x1b", {}, 0, 2},
    {"alt and CSI start", "\x1b\x1b[1;", {}, 0, 5},
    {"CSI start", "\x1b[", {}, 0, 2},
    {"CSI parameters", "\x1b[1;5", {}, 0, 5},
    {"SS3 start", "\x1bO", {}, 0, 2},
    {"Linux start", "\x1b[[", {}, 0, 3},
    {"half a character", "\xc3", {}, 0, 1},
    {"key then half a sequence", "a\x1b[2", {0x1E61}, 0, 3},
    // The lone-Esc time is up
    {"lone esc alone", "\x1b", {k::kEsc}, 0, 0, false},
    {"two escs alone", "\x1b\x1b", {k::kEsc, k::kEsc}, 0, 0, false},
    {"esc and bracket", "\x1b[", {k::kEsc, 0x1A5B}, 0, 0, false},
    {"esc and O", "\x1bO", {k::kEsc, 0x184F}, 0, 0, false},
    {"half a character dropped", "\xc3", {}, 1, 0, false},
    // Unknown sequences are swallowed whole
    {"unknown number", "\x1b[99~x", {0x2D78}, 5},
    {"device reply", "\x1b[?1;2cx", {0x2D78}, 7},
    {"paste bracket", "\x1b[200~hi\x1b[201~", {0x2368, 0x1769}, 12},
    {"focus in", "\x1b[I", {}, 3},
    {"keypad five", "\x1b[E\x1bOE\x1b[G", {}, 9},
    {"unknown Linux", "\x1b[[Z", {}, 4},
    {"intermediate", "\x1b[1 q", {}, 5},
    {"broken CSI", "\x1b[1\x1b[B", {k::kDown}, 3},
    // Answers that came after their wait: never keys
    {"late kitty reply", "\x1b_Gi=31;OK\x1b\\x", {0x2D78}, 12},
    {"late DECRQSS", "\x1bP1$r0;38:2::1:2:3m\x1b\\x", {0x2D78}, 21},
    {"late XTGETTCAP refused", "\x1bP0+r524742\x1b\\", {}, 13},
    {"late XTVERSION", "\x1bP>|XTerm(379)\x1b\\", {}, 16},
    {"late reply cut", "\x1b_Gi=31;O", {}, 0, 9},
    {"alt shift p", "\x1bPa", {0x1900, 0x1E61}},
    // A sequence is given up at 32 bytes, however the reads cut it; what
    // follows is typed.
    {"endless CSI", "\x1b[" + std::string(40, '1'), std::vector<uint16_t>(10, 0x0231), 32},
};

// The text goes in without the introducer and the final byte. A number left out counts as 0, so ""
// still has one number and ";7" has two.
TEST(CsiParams, NumbersMarkersAndLimits) {
    struct Case {
        std::string_view params;
        char marker;
        // A -1 counts toward the number of parameters, but its value is not compared.
        std::vector<int> numbers;
        // Two separate verdicts: a stray character such as a colon or a late question mark clears
        // numeric, while a number above 65535 or a seventeenth parameter clears in_range.
        bool numeric, in_range;
    };
    // A good number after one out of range does not mend in_range. Of 17 parameters the first 16
    // are kept. In 38:2:1 the digits run together to 3821, so numeric has to be looked at before
    // the numbers are used.
    const Case cases[] = {
        {"", 0, {0}, true, true},
        {"1;5", 0, {1, 5}, true, true},
        {";7", 0, {0, 7}, true, true},
        {"?62;4;22", '?', {62, 4, 22}, true, true},
        {">0;95;0", '>', {0, 95, 0}, true, true},
        {"6;65535;65535", 0, {6, 65535, 65535}, true, true},
        {"6;65536", 0, {6, -1}, true, false},
        {"4;99999999999999999999;1", 0, {4, -1, 1}, true, false},
        {"1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17",
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         true,
         false},
        {"38:2:1", 0, {3821}, false, true},
        {"1?", 0, {1}, false, true},
    };
    for (const Case& c : cases) {
        const host::CsiParams p = host::csi_params(c.params);
        EXPECT_EQ(p.marker, c.marker) << c.params;
        EXPECT_EQ(p.count, int(c.numbers.size())) << c.params;
        // -1: out of range, whatever is kept of it.
        for (int i = 0; i < int(c.numbers.size()); ++i)
            if (c.numbers[size_t(i)] >= 0) {
                EXPECT_EQ(p[i], c.numbers[size_t(i)]) << c.params;
            }
        EXPECT_EQ(p.numeric, c.numeric) << c.params;
        EXPECT_EQ(p.in_range, c.in_range) << c.params;
    }
}

TEST(KeyDecoder, Cases) {
    for (const Case& c : kCases) {
        Decoded d = decode_all(c.in, c.more);
        EXPECT_EQ(d.keys, c.keys) << c.what;
        EXPECT_EQ(d.skipped, c.skipped) << c.what;
        EXPECT_EQ(d.left, c.left) << c.what;
    }
}

// Whatever arrives, decoding ends: each answer takes bytes, and with the
// time up nothing waits for more.
TEST(KeyDecoder, EveryPrefixOfEveryCaseEnds) {
    for (const Case& c : kCases) {
        // Starts at 1, as an empty input would not reach the decoder at all.
        for (size_t n = 1; n <= c.in.size(); ++n) {
            std::string_view prefix = std::string_view(c.in).substr(0, n);
            // With more false a NeedMore would show as left above 0, since the loop runs only
            // while bytes remain. An answer of length 0 is reported inside decode_all.
            Decoded d = decode_all(prefix, false);
            EXPECT_EQ(d.left, 0u) << c.what << " first " << n;
            // With more true the decoder may wait at a cut, so what matters is that the call
            // returns; left can be the whole prefix, as with \x1b alone.
            Decoded waiting = decode_all(prefix, true);
            EXPECT_LE(waiting.left, prefix.size()) << c.what;
        }
    }
}

} // namespace
