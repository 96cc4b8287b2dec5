#pragma once
#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// What a key pressed in the window means. Keys that type a character are
// left to the text input that follows them (Kind::None here), so that the
// desktop's keyboard layout and dead keys decide the character.
struct WindowKey {
    enum class Kind { None, Word, CtrlBreak, ToggleFullscreen };
    Kind kind = Kind::None;
    uint16_t word = 0; // the BIOS key word for Kind::Word
    bool operator==(const WindowKey&) const = default;
};

WindowKey window_key(SDL_Keycode sym, uint16_t mod);

// The BIOS key words for text typed in the window (UTF-8); characters code
// page 437 lacks are dropped.
std::vector<uint16_t> window_text_words(std::string_view utf8);

} // namespace host
