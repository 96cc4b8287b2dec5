#include "host/terminal/key_decoder.h"

#include <algorithm>

#include "host/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace {

namespace k = pc::keys;
using Kind = KeyDecode::Kind;

constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kCtrl2 = 0x0300; // Ctrl-Space and Ctrl-@ give NUL
constexpr size_t kMaxSequence = 32;

// ESC [ n ~ (VT220, xterm, rxvt, Linux console); rxvt ends shifted and
// controlled forms with $, ^ or @ in place of the tilde.
struct NumberKey {
    int number;
    uint16_t word;
};
constexpr NumberKey kNumberKeys[] = {
    {1, k::kHome},    {2, k::kIns},     {3, k::kDel},      {4, k::kEnd},      {5, k::kPgUp},
    {6, k::kPgDn},    {7, k::kHome},    {8, k::kEnd},      {11, k::fkey(1)},  {12, k::fkey(2)},
    {13, k::fkey(3)}, {14, k::fkey(4)}, {15, k::fkey(5)},  {17, k::fkey(6)},  {18, k::fkey(7)},
    {19, k::fkey(8)}, {20, k::fkey(9)}, {21, k::fkey(10)}, {23, k::fkey(11)}, {24, k::fkey(12)},
};

// The final byte of ESC [ ... X and ESC O X.
struct FinalKey {
    char final;
    uint16_t word;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', k::kUp},
    {'B', k::kDown},
    {'C', k::kRight},
    {'D', k::kLeft},
    {'H', k::kHome},
    {'F', k::kEnd},
    {'P', k::fkey(1)},
    {'Q', k::fkey(2)},
    {'R', k::fkey(3)},
    {'S', k::fkey(4)},
    {'Z', kShiftTab},
    // rxvt: shifted arrows after ESC [, controlled ones after ESC O
    {'a', k::kUp},
    {'b', k::kDown},
    {'c', k::kRight},
    {'d', k::kLeft},
};

// The Linux console's ESC [ [ A to E.
constexpr uint16_t kLinuxFKeys[] = {k::fkey(1), k::fkey(2), k::fkey(3), k::fkey(4), k::fkey(5)};

// The keypad in application mode, ESC O j to y and X, types its character.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789=";

KeyDecode key(uint16_t word, size_t length) {
    return {Kind::Key, length, word};
}
KeyDecode skip(size_t length) {
    return {Kind::Skip, length, 0};
}
KeyDecode need_more() {
    return {Kind::NeedMore, 0, 0};
}

bool is_final(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

KeyDecode from_final(char final, size_t length) {
    for (const auto& f : kFinalKeys)
        if (f.final == final) return key(f.word, length);
    return skip(length);
}

// ESC [ ..., `in` starting with the ESC.
KeyDecode decode_csi(std::string_view in, bool more) {
    if (in.size() < 3) return more ? need_more() : key(k::kEsc, 1);
    if (in[2] == '[') {
        if (in.size() < 4) return more ? need_more() : key(k::kEsc, 1);
        char c = in[3];
        if (c >= 'A' && c <= 'E') return key(kLinuxFKeys[c - 'A'], 4);
        return skip(is_final(uint8_t(c)) ? 4 : 3);
    }
    // Scanning stops at the length limit whatever has been read so far, so
    // that where a read cuts a long sequence changes nothing.
    const size_t end = std::min(in.size(), kMaxSequence);
    size_t i = 2;
    while (i < end && uint8_t(in[i]) >= 0x30 && uint8_t(in[i]) <= 0x3F) ++i;
    size_t params_end = i;
    // A keyboard never sends intermediates other than rxvt's $, which ends
    // its sequence.
    if (i < end && in[i] != '$')
        while (i < end && uint8_t(in[i]) >= 0x20 && uint8_t(in[i]) <= 0x2F) ++i;
    if (i >= kMaxSequence) return skip(i);
    if (i >= in.size()) return more ? need_more() : key(k::kEsc, 1);
    char final = in[i];
    if (!is_final(uint8_t(final)) && final != '$') return skip(i);
    size_t length = i + 1;
    std::string_view params = in.substr(2, params_end - 2);
    if (params_end != i) return skip(length);
    if (!params.empty() && (params[0] < '0' || params[0] > '9') && params[0] != ';')
        return skip(length); // private parameters: replies, not keys

    if (final == '~' || final == '$' || final == '^' || final == '@') {
        int number = 0;
        for (size_t j = 0; j < params.size() && params[j] != ';'; ++j) {
            if (params[j] < '0' || params[j] > '9' || number > 999) return skip(length);
            number = number * 10 + (params[j] - '0');
        }
        for (const auto& n : kNumberKeys)
            if (n.number == number) return key(n.word, length);
        return skip(length);
    }
    return from_final(final, length);
}

// ESC O ..., `in` starting with the ESC. Some terminals put a modifier
// between the O and the final byte.
KeyDecode decode_ss3(std::string_view in, bool more) {
    const size_t end = std::min(in.size(), kMaxSequence);
    size_t i = 2;
    while (i < end && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
    if (i >= kMaxSequence) return skip(i);
    if (i >= in.size()) return more ? need_more() : key(k::kEsc, 1);
    char final = in[i];
    size_t length = i + 1;
    if (!is_final(uint8_t(final))) return skip(i);
    if (final == 'M') return key(k::kEnter, length);
    if (auto pos = kKeypadFinals.find(final); pos != std::string_view::npos)
        return key(k::for_char(uint8_t(kKeypadChars[pos])), length);
    return from_final(final, length);
}

KeyDecode decode_escape(std::string_view in, bool more) {
    if (in.size() == 1) return more ? need_more() : key(k::kEsc, 1);
    uint8_t next = uint8_t(in[1]);
    if (next == '[') return decode_csi(in, more);
    if (next == 'O') return decode_ss3(in, more);
    // Meta sends Esc before the key: Alt with a letter is the letter's scan
    // code without a character, as on the PC.
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))
        return key(uint16_t(k::for_char(next) & 0xFF00), 2);
    if (next >= 0x20 && next < 0x7F) return skip(2);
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

    Utf8Char c = utf8_decode(in);
    switch (c.status) {
    case Utf8Char::Status::Incomplete:
        return more_may_follow ? need_more() : skip(in.size());
    case Utf8Char::Status::Invalid:
        return skip(c.length);
    case Utf8Char::Status::Ok:
        break;
    }
    auto byte = unicode_to_cp437(c.cp);
    if (!byte || *byte == 0) return skip(c.length);
    return key(k::for_char(*byte), c.length);
}

} // namespace host
