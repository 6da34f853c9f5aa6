/*
 * Draws a frame through PutRepeat: the corners, then both sides row by row, then the top and
 * bottom runs between the corners. The style is used directly as an index into BoxStyles, so it
 * must be a valid one.
 */
#include "toolkit/box.h"

#include <cstddef>

#include "toolkit/box_styles.h"
#include "toolkit/draw.h"

namespace toolkit {

void DrawBox(Toolkit& tk, uint16_t attr, int16_t style, int16_t top, int16_t left, int16_t bottom,
             int16_t right) {
  const BoxStyle& s = BoxStyles[static_cast<size_t>(style)];
  PutRepeat(tk, attr, top, left, 1, s.topLeft);
  PutRepeat(tk, attr, bottom, left, 1, s.bottomLeft);
  PutRepeat(tk, attr, top, right, 1, s.topRight);
  PutRepeat(tk, attr, bottom, right, 1, s.bottomRight);
  for (int16_t row = static_cast<int16_t>(top + 1); row < bottom; ++row) {
    PutRepeat(tk, attr, row, left, 1, s.left);
    PutRepeat(tk, attr, row, right, 1, s.right);
  }
  // Counts the cells strictly between the corners: left 10 and right 15 give 4, adjacent columns
  // give 0 and no run.
  const int16_t n = static_cast<int16_t>(right - left - 1);
  if (n != 0) {
    PutRepeat(tk, attr, top, static_cast<int16_t>(left + 1), n, s.top);
    PutRepeat(tk, attr, bottom, static_cast<int16_t>(left + 1), n, s.bottom);
  }
}

}  // namespace toolkit
