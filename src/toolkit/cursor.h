// The hardware cursor through the video BIOS: position, shape, and the three shapes the input
// line shows (off, underline, block), which depend on the adapter's character height.
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr uint16_t kCursorHidden = 0x2000;  // bit 5 of the start line: invisible
constexpr uint16_t kCursorUnderlineColour = 0x0607;
constexpr uint16_t kCursorUnderlineMono = 0x0B0C;
constexpr uint16_t kCursorBlockColour = 0x0107;
constexpr uint16_t kCursorBlockMono = 0x010C;

void SetCursorPos(Toolkit& tk, int16_t row, int16_t col);
uint16_t GetCursorRow(Toolkit& tk);
uint16_t GetCursorCol(Toolkit& tk);
// Uses the page the record holds, without detecting first (page 0 before detection).
uint16_t GetCursorShape(Toolkit& tk);
void SetCursorShape(Toolkit& tk, uint16_t shape);
void CursorOff(Toolkit& tk);
void CursorUnderline(Toolkit& tk);
void CursorBlock(Toolkit& tk);

}  // namespace toolkit
