#pragma once
#include <cstdint>
#include <string_view>

namespace host {

// A key pressed in the browser, as its keydown event tells it: the physical
// key (KeyboardEvent.code), what the keyboard layout makes of it
// (KeyboardEvent.key) and the modifiers held.
struct WebKeyEvent {
    std::string_view code, key;
    bool shift = false, ctrl = false, alt = false;
    bool alt_graph = false; // AltGr, which types a character of the layout
};

// What the key means to the PC.
struct WebKey {
    enum class Kind { None, Word, CtrlBreak, ToggleFullscreen };
    Kind kind = Kind::None;
    uint16_t word = 0; // the BIOS key word for Kind::Word
    bool operator==(const WebKey&) const = default;
};

// Keys that type no character by their physical code; characters as the
// layout types them (umlauts included), in code page 437; Alt with a key by
// the key's place on the keyboard, as the BIOS reports Alt combinations.
WebKey web_key(const WebKeyEvent& e);

} // namespace host
