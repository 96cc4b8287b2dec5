#include "host/terminal/key_decoder.h"

#include "host/terminal/csi_params.h"

#include <algorithm>
#include <optional>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace {

namespace k = pc::keys;
using Kind = KeyDecode::Kind;
using k::Mod;
using k::Named;

constexpr uint16_t kCtrl2 = 0x0300; // Ctrl-Space and Ctrl-@ give NUL
constexpr size_t kMaxSequence = 32;

// ESC [ n ~ (VT220, xterm, rxvt, the Linux console), with xterm's modifier
// as a second parameter (ESC [ 15 ; 2 ~). rxvt ends shifted forms with $,
// controlled ones with ^ and both with @; it and the Linux console give
// Shift-F3 to Shift-F10 numbers of their own.
struct NumberKey {
    int number;
    Named key;
    Mod mod;
};
constexpr NumberKey kNumberKeys[] = {
    {1, Named::Home, Mod::None},  {2, Named::Ins, Mod::None},  {3, Named::Del, Mod::None},
    {4, Named::End, Mod::None},   {5, Named::PgUp, Mod::None}, {6, Named::PgDn, Mod::None},
    {7, Named::Home, Mod::None},  {8, Named::End, Mod::None},  {11, Named::F1, Mod::None},
    {12, Named::F2, Mod::None},   {13, Named::F3, Mod::None},  {14, Named::F4, Mod::None},
    {15, Named::F5, Mod::None},   {17, Named::F6, Mod::None},  {18, Named::F7, Mod::None},
    {19, Named::F8, Mod::None},   {20, Named::F9, Mod::None},  {21, Named::F10, Mod::None},
    {23, Named::F11, Mod::None},  {24, Named::F12, Mod::None}, {25, Named::F3, Mod::Shift},
    {26, Named::F4, Mod::Shift},  {28, Named::F5, Mod::Shift}, {29, Named::F6, Mod::Shift},
    {31, Named::F7, Mod::Shift},  {32, Named::F8, Mod::Shift}, {33, Named::F9, Mod::Shift},
    {34, Named::F10, Mod::Shift},
};

// The final byte of ESC [ ... X and ESC O X.
struct FinalKey {
    char final;
    Named key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left},
    {'H', Named::Home}, {'F', Named::End},  {'P', Named::F1},    {'Q', Named::F2},
    {'R', Named::F3},   {'S', Named::F4},
};
// rxvt: shifted arrows after ESC [, controlled ones after ESC O.
constexpr std::string_view kRxvtArrows = "abcd";

// The Linux console's ESC [ [ A to E.
constexpr Named kLinuxFKeys[] = {Named::F1, Named::F2, Named::F3, Named::F4, Named::F5};

// The keypad in application mode, ESC O j to y and X, types its character.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789=";

KeyDecode key(uint16_t word, size_t length) {
    return {Kind::Key, length, word};
}
KeyDecode named(Named n, Mod mod, size_t length) {
    return key(k::named(n, mod), length);
}
KeyDecode skip(size_t length) {
    return {Kind::Skip, length, 0};
}
KeyDecode need_more() {
    return {Kind::NeedMore, 0, 0};
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
Mod xterm_mod(int param) {
    if (param < 2 || param > 16) return Mod::None;
    int bits = param - 1;
    return k::strongest(bits & 1, bits & 4, bits & 10);
}

KeyDecode from_final(char final, Mod mod, size_t length) {
    for (const auto& f : kFinalKeys)
        if (f.final == final) return named(f.key, mod, length);
    return skip(length);
}

// What a sequence without its final byte comes to; none when it has it.
std::optional<KeyDecode> not_whole(const CsiScan& scan, bool more) {
    switch (scan.status) {
    case CsiScan::Status::Cut:
        return more ? need_more() : key(k::kEsc, 1);
    case CsiScan::Status::TooLong:
    case CsiScan::Status::Broken:
        return skip(scan.end);
    case CsiScan::Status::Whole:
        break;
    }
    return std::nullopt;
}

// ESC [ ..., `in` starting with the ESC.
KeyDecode decode_csi(std::string_view in, bool more) {
    if (in.size() < 3) return more ? need_more() : key(k::kEsc, 1);
    if (in[2] == '[') {
        if (in.size() < 4) return more ? need_more() : key(k::kEsc, 1);
        char c = in[3];
        if (c >= 'A' && c <= 'E') return named(kLinuxFKeys[c - 'A'], Mod::None, 4);
        return skip(csi_final_byte(uint8_t(c)) ? 4 : 3);
    }
    const CsiScan scan = scan_csi(in, 2, kMaxSequence, true);
    if (auto d = not_whole(scan, more)) return *d;
    const char final = in[scan.end];
    const size_t length = scan.end + 1;
    if (scan.has_intermediates()) return skip(length);
    const CsiParams numbers = csi_params(scan.params(in, 2));
    if (!numbers.plain(2)) return skip(length); // replies, not keys
    Mod mod = xterm_mod(numbers[1]);

    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (final == '$') mod = Mod::Shift;
        if (final == '^' || final == '@') mod = Mod::Ctrl;
        for (const auto& n : kNumberKeys) {
            if (n.number != numbers[0]) continue;
            // rxvt's shifted F3 to F10 with Ctrl held are Ctrl's.
            return named(n.key, mod == Mod::None ? n.mod : mod, length);
        }
        return skip(length);
    }
    if (final == 'Z') return key(k::kShiftTab, length);
    if (kRxvtArrows.find(final) != std::string_view::npos)
        return from_final(char(final - 'a' + 'A'), Mod::Shift, length);
    return from_final(final, mod, length);
}

// ESC O ..., `in` starting with the ESC. Some terminals put a modifier
// between the O and the final byte.
KeyDecode decode_ss3(std::string_view in, bool more) {
    const CsiScan scan = scan_csi(in, 2, kMaxSequence);
    if (auto d = not_whole(scan, more)) return *d;
    const char final = in[scan.end];
    const size_t length = scan.end + 1;
    const CsiParams numbers = csi_params(scan.params(in, 2));
    Mod mod = Mod::None;
    if (numbers.plain(2)) mod = xterm_mod(numbers[1] ? numbers[1] : numbers[0]);
    if (final == 'M') return key(k::kEnter, length);
    if (auto pos = kKeypadFinals.find(final); pos != std::string_view::npos)
        return key(k::for_char(uint8_t(kKeypadChars[pos])), length);
    if (kRxvtArrows.find(final) != std::string_view::npos)
        return from_final(char(final - 'a' + 'A'), Mod::Ctrl, length);
    return from_final(final, mod, length);
}

// The word for `word` with Alt held, for keys that have one.
std::optional<uint16_t> alt_of(uint16_t word) {
    for (int n = 0; n < int(std::size(k::kNamedScan)); ++n)
        for (int m = 0; m < 4; ++m)
            if (k::named(Named(n), Mod(m)) == word) return k::named(Named(n), Mod::Alt);
    return std::nullopt;
}

// The starts of the terminal's answers that come as strings (the kitty
// graphics reply; DECRQSS, XTGETTCAP and XTVERSION): an answer that came
// after its wait had ended, never a key.
constexpr std::string_view kReplyStarts[] = {"\x1b_G",   "\x1bP1$r", "\x1bP0$r",
                                             "\x1bP1+r", "\x1bP0+r", "\x1bP>|"};
// No such answer is longer.
constexpr size_t kMaxReplyString = 256;

// The answer string at the start of `in`, up to its ST; none when `in`
// starts with no answer.
std::optional<KeyDecode> decode_reply(std::string_view in, bool more) {
    for (std::string_view start : kReplyStarts) {
        if (!in.starts_with(start.substr(0, std::min(in.size(), start.size())))) continue;
        if (in.size() < start.size()) return more ? std::optional(need_more()) : std::nullopt;
        const size_t st = in.find("\x1b\\", start.size());
        if (st != std::string_view::npos && st < kMaxReplyString) return skip(st + 2);
        if (in.size() >= kMaxReplyString) return skip(start.size());
        return more ? std::optional(need_more()) : std::nullopt;
    }
    return std::nullopt;
}

KeyDecode decode_escape(std::string_view in, bool more) {
    if (in.size() == 1) return more ? need_more() : key(k::kEsc, 1);
    if (auto reply = decode_reply(in, more)) return *reply;
    uint8_t next = uint8_t(in[1]);
    if (next == '[') return decode_csi(in, more);
    if (next == 'O') return decode_ss3(in, more);
    // Meta sends Esc before the key (rxvt even before a whole sequence):
    // Alt with a key is the key's scan code without a character, as on the
    // PC.
    if (next == 0x1B && in.size() > 2 && (in[2] == '[' || in[2] == 'O')) {
        KeyDecode inner = decode_escape(in.substr(1), more);
        if (inner.kind == Kind::NeedMore) return inner;
        if (inner.kind == Kind::Key && inner.length > 1)
            if (auto alt = alt_of(inner.word)) return key(*alt, inner.length + 1);
        return key(k::kEsc, 1);
    }
    if (next == 0x1B && in.size() == 2 && more) return need_more();
    if (next >= 0x20 && next < 0x7F) {
        uint16_t alt = k::with_alt(next);
        return alt ? key(alt, 2) : skip(2);
    }
    return key(k::kEsc, 1);
}

} // namespace

KeyDecode decode_key(std::string_view in, bool more_may_follow) {
    if (in.empty()) return need_more();
    uint8_t b = uint8_t(in[0]);
    switch (b) {
    case 0x1B:
        return decode_escape(in, more_may_follow);
    case 0x03:
        return {Kind::Break, 1, 0};
    case 0x0D:
    case 0x0A:
        return key(k::kEnter, 1);
    case 0x08:
    case 0x7F:
        return key(k::kBackspace, 1);
    case 0x00:
        return key(kCtrl2, 1);
    }
    if (b < 0x80) return key(k::for_char(b), 1);

    pc::Utf8Char c = pc::utf8_decode(in);
    switch (c.status) {
    case pc::Utf8Char::Status::Incomplete:
        return more_may_follow ? need_more() : skip(in.size());
    case pc::Utf8Char::Status::Invalid:
        return skip(c.length);
    case pc::Utf8Char::Status::Ok:
        break;
    }
    auto byte = pc::unicode_to_cp437(c.cp);
    if (!byte || *byte == 0) return skip(c.length);
    return key(k::for_char(*byte), c.length);
}

} // namespace host
