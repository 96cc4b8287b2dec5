#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace {

using host::WebKey;
using host::WebKeyEvent;
using Kind = WebKey::Kind;

WebKey w(uint16_t word) {
    return {Kind::Word, word};
}

struct KeyCase {
    WebKeyEvent e;
    WebKey want;
};

TEST(WebKeys, KeyEventsGiveBiosWords) {
    const KeyCase cases[] = {
        {{"Enter", "Enter"}, w(0x1C0D)},
        {{"NumpadEnter", "Enter"}, w(0x1C0D)},
        {{"Escape", "Escape"}, w(0x011B)},
        {{"Backspace", "Backspace"}, w(0x0E08)},
        {{"Tab", "Tab"}, w(0x0F09)},
        {{"Tab", "Tab", true}, w(0x0F00)},
        {{"Space", " "}, w(0x3920)},
        {{"ArrowUp", "ArrowUp"}, w(0x4800)},
        {{"ArrowLeft", "ArrowLeft"}, w(0x4B00)},
        {{"ArrowRight", "ArrowRight", false, true}, w(0x7400)},
        {{"Home", "Home"}, w(0x4700)},
        {{"End", "End"}, w(0x4F00)},
        {{"PageDown", "PageDown"}, w(0x5100)},
        {{"Delete", "Delete"}, w(0x5300)},
        {{"F1", "F1"}, w(0x3B00)},
        {{"F10", "F10"}, w(0x4400)},
        {{"F12", "F12"}, w(0x8600)},
        // Only a plain F11 and Alt+Enter are the page's own.
        {{"F11", "F11"}, {Kind::ToggleFullscreen}},
        {{"F11", "F11", true}, w(0x8700)},
        {{"Enter", "Enter", false, false, true}, {Kind::ToggleFullscreen}},
        {{"KeyC", "c", false, true}, {Kind::CtrlBreak}},
        {{"Pause", "Pause", false, true}, {Kind::CtrlBreak}},
        {{"KeyA", "a", false, true}, w(0x1E01)},
        // Physical places: Ctrl and Alt go by the key, not by the layout
        // (Z and Y trade places on a German keyboard).
        {{"KeyY", "z", false, true}, w(0x1519)},
        {{"KeyX", "x", false, false, true}, w(0x2D00)},
        {{"Digit1", "1", false, false, true}, w(0x7800)},
        {{"Minus", "ß", false, false, true}, w(0x8200)},
        // Keypad: its second meaning with Num Lock off, digits with it on.
        {{"Numpad8", "ArrowUp"}, w(0x4800)},
        {{"NumpadDecimal", "Delete"}, w(0x5300)},
        {{"Numpad8", "8"}, w(0x0938)},
        {{"NumpadAdd", "+"}, w(0x0D2B)},
        {{"Minus", "-"}, w(0x0C2D)},
        // Characters as the layout types them, in code page 437.
        {{"KeyJ", "j"}, w(0x246A)},
        {{"KeyN", "N", true}, w(0x314E)},
        {{"Semicolon", "ö"}, w(0x2794)},
        {{"BracketLeft", "Ü", true}, w(0x1A9A)},
        // AltGr types the layout's character; Alt alone would not.
        {{"KeyQ", "@", false, true, true, true}, w(0x0340)},
        // Keys of their own and characters code page 437 lacks give nothing.
        {{"ShiftLeft", "Shift", true}, {}},
        {{"Quote", "Dead"}, {}},
        {{"KeyE", "€", false, true, true, true}, {}},
        {{"KeyQ", "q", false, true}, w(0x1011)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::web_key(c.e), c.want)
            << c.e.code << " " << c.e.key << " shift " << c.e.shift << " ctrl " << c.e.ctrl
            << " alt " << c.e.alt << " altgr " << c.e.alt_graph;
}

} // namespace
