// Saving and restoring screen rectangles: character then attribute per cell, row after row,
// the layout a DOS program's 4000-byte screen buffer had.
#include "console/console.h"

namespace console {

int Console::SaveRectangle(const Rect& rect, std::span<uint8_t> buffer) const {
  if (!OnScreen(rect) || buffer.size() < static_cast<size_t>(RectBytes(rect))) return 0;
  const pc::VideoAdapter& video = machine_.video();
  size_t i = 0;
  for (int row = rect.top - 1; row < rect.bottom; ++row) {
    for (int column = rect.left - 1; column < rect.right; ++column) {
      buffer[i++] = video.CharAt(row, column);
      buffer[i++] = video.AttrAt(row, column);
    }
  }
  return 1;
}

int Console::RestoreRectangle(const Rect& rect, std::span<const uint8_t> buffer) {
  if (!OnScreen(rect) || buffer.size() < static_cast<size_t>(RectBytes(rect))) return 0;
  pc::VideoAdapter& video = machine_.video();
  size_t i = 0;
  for (int row = rect.top - 1; row < rect.bottom; ++row) {
    for (int column = rect.left - 1; column < rect.right; ++column) {
      video.PutCell(row, column, buffer[i], buffer[i + 1]);
      i += 2;
    }
  }
  return 1;
}

}  // namespace console
