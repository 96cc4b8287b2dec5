/*
 * Turns SDL key presses and typed text into BIOS key words. window_key answers for keys that type
 * no character and for Ctrl and Alt combinations; other keys yield None, and their character
 * arrives through window_text_words. A key answered on both paths would reach the program twice,
 * so the two divide the keys between them. Nothing is kept from one call to the next.
 */
#include "host/window/window_keys.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

#include <optional>

namespace host {

namespace {

namespace k = pc::keys;

WindowKey word(uint16_t w) {
    return {WindowKey::Kind::Word, w};
}

using k::Mod;
using k::Named;

struct SymWord {
    SDL_Keycode sym;
    uint16_t word;
};
constexpr SymWord kPlain[] = {
    {SDLK_RETURN, k::kEnter},        {SDLK_KP_ENTER, k::kEnter}, {SDLK_ESCAPE, k::kEsc},
    {SDLK_BACKSPACE, k::kBackspace}, {SDLK_TAB, k::kTab},
};

struct SymKey {
    SDL_Keycode sym;
    Named key;
};
constexpr SymKey kNamed[] = {
    {SDLK_F1, Named::F1},       {SDLK_F2, Named::F2},         {SDLK_F3, Named::F3},
    {SDLK_F4, Named::F4},       {SDLK_F5, Named::F5},         {SDLK_F6, Named::F6},
    {SDLK_F7, Named::F7},       {SDLK_F8, Named::F8},         {SDLK_F9, Named::F9},
    {SDLK_F10, Named::F10},     {SDLK_F11, Named::F11},       {SDLK_F12, Named::F12},
    {SDLK_UP, Named::Up},       {SDLK_DOWN, Named::Down},     {SDLK_LEFT, Named::Left},
    {SDLK_RIGHT, Named::Right}, {SDLK_HOME, Named::Home},     {SDLK_END, Named::End},
    {SDLK_PAGEUP, Named::PgUp}, {SDLK_PAGEDOWN, Named::PgDn}, {SDLK_INSERT, Named::Ins},
    {SDLK_DELETE, Named::Del},
};

// The keypad's second meaning, with Num Lock off; with Num Lock on its digits
// arrive as text.
constexpr SymKey kKeypad[] = {
    {SDLK_KP_8, Named::Up},       {SDLK_KP_2, Named::Down}, {SDLK_KP_4, Named::Left},
    {SDLK_KP_6, Named::Right},    {SDLK_KP_7, Named::Home}, {SDLK_KP_1, Named::End},
    {SDLK_KP_9, Named::PgUp},     {SDLK_KP_3, Named::PgDn}, {SDLK_KP_0, Named::Ins},
    {SDLK_KP_PERIOD, Named::Del},
};

std::optional<Named> named_key(SDL_Keycode sym, uint16_t mod) {
    for (const auto& e : kNamed)
        if (e.sym == sym) return e.key;
    // With Num Lock on the keypad's digits belong to the text path; matching them here too would
    // give both Up and 8 for one press.
    if (!(mod & KMOD_NUM))
        for (const auto& e : kKeypad)
            if (e.sym == sym) return e.key;
    return std::nullopt;
}

// Alt with a key that types a character: no text follows then (the desktop
// gives none, or it is dropped), so the key itself tells which.
uint16_t alt_word(SDL_Keycode sym) {
    // Key codes in this range are Latin-1 characters, while function and cursor keys lie far above
    // it. Esc, Tab and Backspace lie below, so with Alt they give no word.
    if (sym < 0x20 || sym > 0xFF) return 0;
    auto ch = pc::unicode_to_cp437(char32_t(sym));
    return ch ? k::with_alt(*ch) : 0;
}

} // namespace

WindowKey window_key(SDL_Keycode sym, uint16_t mod) {
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)
        return {WindowKey::Kind::ToggleFullscreen};
    if (sym == SDLK_F11 && !ctrl && !alt && !shift) return {WindowKey::Kind::ToggleFullscreen};
    // Comes before the Alt branch because alt_word returns 0 for function and cursor keys, which
    // would lose Alt+F1.
    if (auto n = named_key(sym, mod)) return word(k::named(*n, k::strongest(shift, ctrl, alt)));
    if (alt) {
        uint16_t w = alt_word(sym);
        return w ? word(w) : WindowKey{};
    }
    // Has to precede the letter range below, which would turn Ctrl+C into character 03h.
    if (ctrl && (sym == SDLK_c || sym == SDLK_PAUSE)) return {WindowKey::Kind::CtrlBreak};
    // Ctrl+A gives 1, Ctrl+Z gives 26.
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return word(k::for_char(uint8_t(sym - SDLK_a + 1)));
    if (sym == SDLK_TAB && shift) return word(k::kShiftTab);
    for (const auto& e : kPlain)
        if (e.sym == sym) return word(e.word);
    return {};
}

std::vector<uint16_t> window_text_words(std::string_view utf8) {
    std::vector<uint16_t> words;
    while (!utf8.empty()) {
        pc::Utf8Char c = pc::utf8_decode(utf8);
        if (c.status == pc::Utf8Char::Status::Incomplete) break;
        // Invalid bytes have a length of at least 1, so the loop moves on.
        utf8.remove_prefix(c.length);
        if (c.status != pc::Utf8Char::Status::Ok) continue;
        auto ch = pc::unicode_to_cp437(c.cp);
        if (ch && *ch >= 0x20) words.push_back(k::for_char(*ch));
    }
    return words;
}

} // namespace host
