// The screen record: which adapter and text mode the toolkit writes to, found once through the
// video BIOS, and where a cell lies in video memory. Every drawing routine goes through it.
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

// Display combination codes.
constexpr uint16_t kDisplayMono = 1;
constexpr uint16_t kDisplayColour = 2;
constexpr uint16_t kDisplayEga = 4;

struct ScreenInfo {
  uint16_t displayType;
  uint16_t mode;
  uint16_t page;
  uint16_t rows;
  uint16_t columns;
  uint16_t segment;  // 0 until DetectScreen has run
};

// Where a cell starts in video memory, and how far the next row's cell is.
struct CellPlace {
  uint16_t offset;
  uint16_t bytesPerRow;
};

// Fills the record from int 10h 0Fh, 1Ah and 12h and the rows byte 0040:0084.
ScreenInfo* DetectScreen(Toolkit& tk);
// Detects first when that has not happened yet.
uint16_t GetVideoSegment(Toolkit& tk);
// Geometry follows the width only: 160 bytes a row and 4096 a page at 80 columns, 80 and 2048
// at any other width.
uint16_t BytesPerRow(const ScreenInfo& screen);
uint16_t BytesPerPage(const ScreenInfo& screen);
// Only the low byte of the row takes part, as in the 8-bit multiply this mirrors.
CellPlace CellAddress(Toolkit& tk, int16_t row, int16_t col);

}  // namespace toolkit
