#include "host/window/window_keys.h"

#include "pc/keyboard.h"

#include <SDL_keyboard.h>

#include <gtest/gtest.h>

namespace {

using host::WindowKey;
using Kind = WindowKey::Kind;

struct KeyCase {
    SDL_Keycode sym;
    uint16_t mod;
    WindowKey want;
};

WindowKey w(uint16_t word) {
    return {Kind::Word, word};
}

TEST(WindowKeys, KeyPressesGiveBiosWords) {
    const KeyCase cases[] = {
        {SDLK_RETURN, 0, w(0x1C0D)},
        {SDLK_KP_ENTER, 0, w(0x1C0D)},
        {SDLK_ESCAPE, 0, w(0x011B)},
        {SDLK_BACKSPACE, 0, w(0x0E08)},
        {SDLK_TAB, 0, w(0x0F09)},
        {SDLK_TAB, KMOD_LSHIFT, w(0x0F00)},
        {SDLK_UP, 0, w(0x4800)},
        {SDLK_DOWN, 0, w(0x5000)},
        {SDLK_LEFT, 0, w(0x4B00)},
        {SDLK_RIGHT, 0, w(0x4D00)},
        {SDLK_HOME, 0, w(0x4700)},
        {SDLK_END, 0, w(0x4F00)},
        {SDLK_PAGEUP, 0, w(0x4900)},
        {SDLK_PAGEDOWN, 0, w(0x5100)},
        {SDLK_INSERT, 0, w(0x5200)},
        {SDLK_DELETE, 0, w(0x5300)},
        {SDLK_F1, 0, w(0x3B00)},
        {SDLK_F9, 0, w(0x4300)},
        {SDLK_F10, 0, w(0x4400)},
        {SDLK_F12, 0, w(0x8600)},
        // Only a plain F11 is the window's own.
        {SDLK_F11, 0, {Kind::ToggleFullscreen}},
        {SDLK_F11, KMOD_LSHIFT, w(0x8700)},
        {SDLK_RETURN, KMOD_LALT, {Kind::ToggleFullscreen}},
        {SDLK_KP_ENTER, KMOD_RALT, {Kind::ToggleFullscreen}},
        {SDLK_c, KMOD_LCTRL, {Kind::CtrlBreak}},
        {SDLK_PAUSE, KMOD_RCTRL, {Kind::CtrlBreak}},
        {SDLK_a, KMOD_LCTRL, w(0x1E01)},
        {SDLK_z, KMOD_RCTRL, w(0x2C1A)},
        // Keypad: its second meaning with Num Lock off, text with it on.
        {SDLK_KP_8, 0, w(0x4800)},
        {SDLK_KP_1, 0, w(0x4F00)},
        {SDLK_KP_PERIOD, 0, w(0x5300)},
        {SDLK_KP_8, KMOD_NUM, {}},
        // Keys that type a character come as text.
        {SDLK_a, 0, {}},
        {SDLK_a, KMOD_LSHIFT, {}},
        {SDLK_SPACE, 0, {}},
        {SDLK_LSHIFT, KMOD_LSHIFT, {}},
        // Shift, Ctrl and Alt with the keys that type nothing; Alt is
        // stronger than Ctrl, Ctrl stronger than Shift.
        {SDLK_F10, KMOD_LSHIFT, w(0x5D00)},
        {SDLK_F1, KMOD_RCTRL, w(0x5E00)},
        {SDLK_F4, KMOD_LALT, w(0x6B00)},
        {SDLK_F12, KMOD_LALT, w(0x8C00)},
        {SDLK_F11, KMOD_LCTRL, w(0x8900)},
        {SDLK_LEFT, KMOD_LCTRL, w(0x7300)},
        {SDLK_RIGHT, KMOD_LCTRL | KMOD_LSHIFT, w(0x7400)},
        {SDLK_UP, KMOD_LSHIFT, w(0x4800)},
        {SDLK_DOWN, KMOD_LALT | KMOD_LCTRL, w(0xA000)},
        {SDLK_HOME, KMOD_LCTRL, w(0x7700)},
        {SDLK_PAGEDOWN, KMOD_RALT, w(0xA100)},
        {SDLK_DELETE, KMOD_LCTRL, w(0x9300)},
        {SDLK_KP_4, KMOD_LCTRL, w(0x7300)},
        // Alt with a character key: its scan code alone.
        {SDLK_a, KMOD_LALT, w(0x1E00)},
        {SDLK_x, KMOD_RALT | KMOD_LSHIFT, w(0x2D00)},
        {SDLK_1, KMOD_LALT, w(0x7800)},
        {SDLK_EQUALS, KMOD_LALT, w(0x8300)},
        {SDLK_SPACE, KMOD_LALT, w(0x3920)},
        {SDLK_LALT, KMOD_LALT, {}},
    };
    for (const auto& c : cases) {
        WindowKey got = host::window_key(c.sym, c.mod);
        EXPECT_EQ(got, c.want) << SDL_GetKeyName(c.sym) << " mod " << std::hex << c.mod << ": kind "
                               << int(got.kind) << " word " << got.word;
    }
}

TEST(WindowKeys, TextGivesCodePage437Words) {
    using V = std::vector<uint16_t>;
    EXPECT_EQ(host::window_text_words("a"), V{0x1E61});
    EXPECT_EQ(host::window_text_words("A"), V{0x1E41});
    EXPECT_EQ(host::window_text_words(" "), V{0x3920});
    EXPECT_EQ(host::window_text_words("1+"), (V{0x0231, 0x0D2B}));
    // Umlauts arrive as their code page 437 bytes.
    EXPECT_EQ(host::window_text_words("\xC3\xA4\xC3\x9C\xC3\x9F"), (V{0x2884, 0x1A9A, 0x0CE1}));
    // What the PC has no character for is dropped, the rest kept.
    EXPECT_EQ(host::window_text_words("\xE2\x82\xAC"
                                      "b"),
              V{0x3062});
    EXPECT_EQ(host::window_text_words("\xFF"
                                      "b"),
              V{0x3062});
    EXPECT_EQ(host::window_text_words("b\xC3"), V{0x3062});
    EXPECT_TRUE(host::window_text_words("").empty());
}

} // namespace
