#pragma once
#include <cstdint>

namespace pc {
class Machine;
}

// Keys as the slideshow sees them: one number a key, the character for keys
// that type one, small numbers and negative ones for the cursor and function
// keys, 256 plus the scan code for the rest.
namespace slideshow {

constexpr int KEY_HOME = 1, KEY_RIGHT = 4, KEY_END = 6, KEY_LEFT = 19, KEY_ESC = 27, KEY_SPACE = 32,
              KEY_F10 = -9;

int KEYCODE(uint16_t bios_word);

// Waits for a key and returns its code, or 0 once NHUNDREDS hundredths of a
// second have passed on the DOS clock (midnight included). NHUNDREDS of 0
// or less waits without limit.
int WAITKEY(pc::Machine& m, int32_t NHUNDREDS);

} // namespace slideshow
