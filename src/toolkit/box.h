// Frames: one of the BoxStyles drawn on the border cells of a rectangle, the interior left
// alone. Needs right > left and bottom > top.
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

void DrawBox(Toolkit& tk, uint16_t attr, int16_t style, int16_t top, int16_t left, int16_t bottom,
             int16_t right);

}  // namespace toolkit
