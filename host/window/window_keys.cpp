#include "host/window/window_keys.h"

#include "host/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace {

namespace k = pc::keys;

WindowKey word(uint16_t w) {
    return {WindowKey::Kind::Word, w};
}

struct SymWord {
    SDL_Keycode sym;
    uint16_t word;
};

constexpr SymWord kPlain[] = {
    {SDLK_RETURN, k::kEnter},        {SDLK_KP_ENTER, k::kEnter}, {SDLK_ESCAPE, k::kEsc},
    {SDLK_BACKSPACE, k::kBackspace}, {SDLK_TAB, k::kTab},        {SDLK_UP, k::kUp},
    {SDLK_DOWN, k::kDown},           {SDLK_LEFT, k::kLeft},      {SDLK_RIGHT, k::kRight},
    {SDLK_HOME, k::kHome},           {SDLK_END, k::kEnd},        {SDLK_PAGEUP, k::kPgUp},
    {SDLK_PAGEDOWN, k::kPgDn},       {SDLK_INSERT, k::kIns},     {SDLK_DELETE, k::kDel},
};

// The keypad's second meaning, with Num Lock off; with Num Lock on its digits
// arrive as text.
constexpr SymWord kKeypad[] = {
    {SDLK_KP_8, k::kUp},   {SDLK_KP_2, k::kDown},     {SDLK_KP_4, k::kLeft}, {SDLK_KP_6, k::kRight},
    {SDLK_KP_7, k::kHome}, {SDLK_KP_1, k::kEnd},      {SDLK_KP_9, k::kPgUp}, {SDLK_KP_3, k::kPgDn},
    {SDLK_KP_0, k::kIns},  {SDLK_KP_PERIOD, k::kDel},
};

constexpr SDL_Keycode kFunction[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                     SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

} // namespace

WindowKey window_key(SDL_Keycode sym, uint16_t mod) {
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)
        return {WindowKey::Kind::ToggleFullscreen};
    if (sym == SDLK_F11 && !ctrl && !alt && !shift) return {WindowKey::Kind::ToggleFullscreen};
    if (alt) return {};
    if (ctrl && (sym == SDLK_c || sym == SDLK_PAUSE)) return {WindowKey::Kind::CtrlBreak};
    if (ctrl && sym >= SDLK_a && sym <= SDLK_z) return word(k::for_char(uint8_t(sym - SDLK_a + 1)));
    if (sym == SDLK_TAB && shift) return word(0x0F00);
    for (const auto& e : kPlain)
        if (e.sym == sym) return word(e.word);
    if (!(mod & KMOD_NUM))
        for (const auto& e : kKeypad)
            if (e.sym == sym) return word(e.word);
    for (int n = 1; n <= 12; ++n)
        if (kFunction[n - 1] == sym) return word(k::fkey(n));
    return {};
}

std::vector<uint16_t> window_text_words(std::string_view utf8) {
    std::vector<uint16_t> words;
    while (!utf8.empty()) {
        Utf8Char c = utf8_decode(utf8);
        if (c.status == Utf8Char::Status::Incomplete) break;
        utf8.remove_prefix(c.length);
        if (c.status != Utf8Char::Status::Ok) continue;
        auto ch = unicode_to_cp437(c.cp);
        if (ch && *ch >= 0x20) words.push_back(k::for_char(*ch));
    }
    return words;
}

} // namespace host
