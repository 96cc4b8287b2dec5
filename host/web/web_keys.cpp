/*
 * Turns one browser key event into a BIOS key word, Ctrl-Break, a fullscreen toggle or nothing.
 * web_key tries its cases in a fixed order and the first match wins: fullscreen keys, named keys,
 * Alt, Ctrl, then the plain keys and at last the typed character. Only the keypad check and that
 * last case look at the text the layout gives; the others go by the physical code. No state is
 * kept between events.
 */
#include "host/web/web_keys.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

#include <optional>

namespace host {

namespace {

namespace k = pc::keys;
using k::Named;

WebKey word(uint16_t w) {
    return {WebKey::Kind::Word, w};
}

// Serves two tables: in kPlain word is a BIOS key word, in main_block_char's kSigns just an ASCII
// character.
struct CodeWord {
    std::string_view code;
    uint16_t word;
};
constexpr CodeWord kPlain[] = {
    {"Enter", k::kEnter},         {"NumpadEnter", k::kEnter}, {"Escape", k::kEsc},
    {"Backspace", k::kBackspace}, {"Tab", k::kTab},
};

struct CodeKey {
    std::string_view code;
    Named key;
};
constexpr CodeKey kNamed[] = {
    {"F1", Named::F1},          {"F2", Named::F2},
    {"F3", Named::F3},          {"F4", Named::F4},
    {"F5", Named::F5},          {"F6", Named::F6},
    {"F7", Named::F7},          {"F8", Named::F8},
    {"F9", Named::F9},          {"F10", Named::F10},
    {"F11", Named::F11},        {"F12", Named::F12},
    {"ArrowUp", Named::Up},     {"ArrowDown", Named::Down},
    {"ArrowLeft", Named::Left}, {"ArrowRight", Named::Right},
    {"Home", Named::Home},      {"End", Named::End},
    {"PageUp", Named::PgUp},    {"PageDown", Named::PgDn},
    {"Insert", Named::Ins},     {"Delete", Named::Del},
};

// The keypad's second meaning, with Num Lock off (the layout then names no
// character); with Num Lock on its digits are characters.
constexpr CodeKey kKeypad[] = {
    {"Numpad8", Named::Up},        {"Numpad2", Named::Down}, {"Numpad4", Named::Left},
    {"Numpad6", Named::Right},     {"Numpad7", Named::Home}, {"Numpad1", Named::End},
    {"Numpad9", Named::PgUp},      {"Numpad3", Named::PgDn}, {"Numpad0", Named::Ins},
    {"NumpadDecimal", Named::Del},
};

// The one character a key names, or none ("Shift", "Dead", "ArrowUp").
std::optional<char32_t> single_char(std::string_view key) {
    // A name such as "Shift" decodes to its S, but that is one byte of five, so it is no
    // character.
    pc::Utf8Char c = pc::utf8_decode(key);
    if (c.status != pc::Utf8Char::Status::Ok || c.length != key.size()) return std::nullopt;
    return c.cp;
}

std::optional<Named> named_key(const WebKeyEvent& e) {
    for (const auto& n : kNamed)
        if (n.code == e.code) return n.key;
    // With Num Lock on, Numpad8 has the key "8" and is left to be typed; with it off, the key is
    // "ArrowUp" and Up is returned.
    if (!single_char(e.key))
        for (const auto& n : kKeypad)
            if (n.code == e.code) return n.key;
    return std::nullopt;
}

// The character printed on a key of the main block, lower case, from its
// place: what the BIOS goes by with Alt, whatever the layout.
std::optional<uint8_t> main_block_char(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return uint8_t(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return uint8_t(code[5]);
    constexpr CodeWord kSigns[] = {{"Minus", '-'},        {"Equal", '='},      {"BracketLeft", '['},
                                   {"BracketRight", ']'}, {"Semicolon", ';'},  {"Quote", '\''},
                                   {"Backquote", '`'},    {"Backslash", '\\'}, {"Comma", ','},
                                   {"Period", '.'},       {"Slash", '/'},      {"Space", ' '}};
    for (const auto& s : kSigns)
        if (s.code == code) return uint8_t(s.word);
    return std::nullopt;
}

} // namespace

WebKey web_key(const WebKeyEvent& e) {
    // Browsers may report AltGr as Ctrl and Alt held together; without this the @ of AltGr+Q on a
    // German keyboard would be taken for an Alt combination.
    bool alt = e.alt && !e.alt_graph, ctrl = e.ctrl && !e.alt_graph;
    if ((e.code == "Enter" || e.code == "NumpadEnter") && alt)
        return {WebKey::Kind::ToggleFullscreen};
    // Comes before named_key, which knows F11 as well; with a modifier held, F11 goes on to the
    // program.
    if (e.code == "F11" && !ctrl && !alt && !e.shift) return {WebKey::Kind::ToggleFullscreen};
    if (auto n = named_key(e)) return word(k::named(*n, k::strongest(e.shift, ctrl, alt)));
    if (alt) {
        auto ch = main_block_char(e.code);
        uint16_t w = ch ? k::with_alt(*ch) : 0;
        return w ? word(w) : WebKey{};
    }
    // Stands ahead of the letters, where Ctrl+C would become the word for character 3.
    if (ctrl && (e.code == "KeyC" || e.code == "Pause" || e.code == "Cancel"))
        return {WebKey::Kind::CtrlBreak};
    if (ctrl) {
        auto ch = main_block_char(e.code);
        // Ctrl with a letter gives the control character numbered by its place in the alphabet:
        // 'h' gives 8.
        if (ch && *ch >= 'a' && *ch <= 'z') return word(k::for_char(uint8_t(*ch - 'a' + 1)));
        return {};
    }
    if (e.code == "Tab" && e.shift) return word(k::kShiftTab);
    for (const auto& p : kPlain)
        if (p.code == e.code) return word(p.word);
    if (auto c = single_char(e.key)) {
        auto ch = pc::unicode_to_cp437(*c);
        // Control characters stay out; ä, U+00E4, passes as 0x84.
        if (ch && *ch >= 0x20) return word(k::for_char(*ch));
    }
    return {};
}

} // namespace host
