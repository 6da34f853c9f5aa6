/*
 * Writes text and boxes straight into video memory as 16-bit cells, attribute in the high byte and
 * character in the low. Each drawing routine holds a VideoWrite while it works, which keeps the
 * mouse pointer hidden, and steps from the offset CellAddress gives, by 2 bytes per cell and
 * bytesPerRow per row. Rectangle bounds are inclusive.
 */
#include "toolkit/draw.h"

#include <cstring>

#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Attribute 0x70 with 'A' (0x41) gives 0x7041.
uint16_t Cell(uint16_t attr, uint8_t ch) {
  return static_cast<uint16_t>((attr & 0xFF) << 8 | ch);
}

// Hides the pointer for one writing routine and finds the video segment; the cells are stored
// through it, offsets wrapping within the segment as on the 8088.
class VideoWrite {
 public:
  // The pointer is hidden before any cell is read or written; otherwise its image could be saved
  // with the cells or spoil them.
  explicit VideoWrite(Toolkit& tk) : tk_(tk) {
    MouseHide(tk_);
    segment_ = GetVideoSegment(tk_);
  }
  ~VideoWrite() { MouseShow(tk_); }
  // A copy would call MouseShow a second time for a single MouseHide.
  VideoWrite(const VideoWrite&) = delete;
  VideoWrite& operator=(const VideoWrite&) = delete;

  void Store(uint16_t offset, uint16_t cell) {
    tk_.machine.memory().WriteWord(segment_, offset, cell);
  }
  uint16_t Load(uint16_t offset) const { return tk_.machine.memory().ReadWord(segment_, offset); }
  // `count` equal cells from `offset` to the right.
  void StoreRun(uint16_t offset, int count, uint16_t cell) {
    for (int i = 0; i < count; ++i)
      Store(static_cast<uint16_t>(offset + 2 * i), cell);
  }

 private:
  Toolkit& tk_;
  uint16_t segment_;
};

// Takes the caller's VideoWrite, so SaveRestoreRect can blank the area within its own hide and
// show.
void FillCells(Toolkit& tk, VideoWrite& video, uint16_t attr, int16_t top, int16_t left,
               int16_t bottom, int16_t right) {
  CellPlace place = CellAddress(tk, top, left);
  for (int row = top; row <= bottom; ++row, place.offset += place.bytesPerRow)
    video.StoreRun(place.offset, right - left + 1, Cell(attr, kBlank));
}

}  // namespace

void FillRect(Toolkit& tk, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
              int16_t right) {
  VideoWrite video(tk);
  FillCells(tk, video, attr, top, left, bottom, right);
}

// The state selects the direction and is moved on for the next call: 0 saves, blanks and becomes
// 1, and 1 restores and becomes 0. The pair 254 and 255 works alike but leaves the screen
// unblanked after saving. The buffer needs width times height cells, and restoring needs the same
// rectangle.
void SaveRestoreRect(Toolkit& tk, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, uint8_t* state, uint16_t* buffer) {
  VideoWrite video(tk);
  const int width = right - left + 1;
  const bool restore = *state == 1 || *state == 255;
  CellPlace place = CellAddress(tk, top, left);
  uint16_t* cell = buffer;
  for (int row = top; row <= bottom; ++row, place.offset += place.bytesPerRow) {
    for (int i = 0; i < width; ++i, ++cell) {
      const uint16_t at = static_cast<uint16_t>(place.offset + 2 * i);
      if (restore) {
        video.Store(at, *cell);
      } else {
        *cell = video.Load(at);
      }
    }
  }
  if (restore) {
    --*state;
    return;
  }
  if (++*state == 1) FillCells(tk, video, attr, top, left, bottom, right);
}

void PutText(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, const char* text) {
  VideoWrite video(tk);
  CellPlace lineStart = CellAddress(tk, row, col);
  uint16_t offset = lineStart.offset;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      // A line feed goes back to the starting column, not to column 0, one row down.
      lineStart.offset += lineStart.bytesPerRow;
      offset = lineStart.offset;
      continue;
    }
    video.Store(offset, Cell(attr, static_cast<uint8_t>(*p)));
    offset += 2;
  }
}

void PutRepeat(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, int16_t count, uint8_t ch) {
  VideoWrite video(tk);
  video.StoreRun(CellAddress(tk, row, col).offset, count, Cell(attr, ch));
}

// The offset is in bytes from the start of the page. Exactly width cells are written, so old text
// is covered: "abc" in width 5 gets two blanks, and longer text is cut.
void PutField(Toolkit& tk, uint16_t attr, uint16_t offset, int16_t width, const char* text) {
  VideoWrite video(tk);
  const uint16_t pageStart = CellAddress(tk, 0, 0).offset;
  uint16_t at = static_cast<uint16_t>(pageStart + offset);
  const char* p = text;
  for (int i = 0; i < width; ++i, at += 2) {
    const uint8_t ch = *p ? static_cast<uint8_t>(*p++) : kBlank;
    video.Store(at, Cell(attr, ch));
  }
}

void PutRun(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, int16_t count, int16_t down,
            uint8_t ch) {
  // A down of 0 runs to the right; any other value runs downwards, one cell per row.
  if (down == 0) return PutRepeat(tk, attr, row, col, count, ch);
  for (int i = 0; i < count; ++i)
    PutRepeat(tk, attr, static_cast<int16_t>(row + i), col, 1, ch);
}

int16_t CentreColumn(Toolkit& tk, const char* text) {
  const ScreenInfo* screen = DetectScreen(tk);
  // The casts keep the subtraction signed, so text wider than the screen gives a negative column
  // instead of a huge one. The 28-character prompt on 80 columns starts at 26.
  return static_cast<int16_t>(
      (static_cast<int>(screen->columns) - static_cast<int>(std::strlen(text))) / 2);
}

}  // namespace toolkit
