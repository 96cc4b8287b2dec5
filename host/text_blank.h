#pragma once
#include <cstdint>
#include <span>

namespace host {

// Whether the text cells (character then attribute, 80 a row) show nothing
// from (`col`, `row`) to the end of the screen: blank characters on a black
// background. A screen of fewer cells counts as blank past its end.
bool text_blank_from(std::span<const uint8_t> cells, int col, int row);

} // namespace host
