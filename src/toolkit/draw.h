// The writers of the toolkit: character cells straight into the active page of video memory,
// a rectangle, a row, a string or a field at a time. Each hides the mouse pointer while it
// writes; none moves the cursor, clips or checks its arguments (callers keep to the screen).
#pragma once

#include <cstdint>

namespace toolkit {

struct Toolkit;

constexpr uint8_t kBlank = 0x20;

// Save states of SaveRestoreRect: from 0 the save also blanks the rectangle, from 254 it leaves
// the screen as it is; 1 and 255 mean the buffer holds a saved rectangle.
constexpr uint8_t kSaveAndBlank = 0;
constexpr uint8_t kSaveAndKeep = 254;

void FillRect(Toolkit& tk, uint16_t attr, int16_t top, int16_t left, int16_t bottom, int16_t right);
// `buffer` holds (bottom - top + 1) x (right - left + 1) cells, row by row.
void SaveRestoreRect(Toolkit& tk, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, uint8_t* state, uint16_t* buffer);
// 0x0A goes on at the starting column of the next row.
void PutText(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, const char* text);
void PutRepeat(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, int16_t count, uint8_t ch);
// Exactly `width` cells from `offset` within the active page: the text, then blanks.
void PutField(Toolkit& tk, uint16_t attr, uint16_t offset, int16_t width, const char* text);
// `down` 0: like PutRepeat; otherwise one cell per row downwards.
void PutRun(Toolkit& tk, uint16_t attr, int16_t row, int16_t col, int16_t count, int16_t down,
            uint8_t ch);
// The column at which `text` stands centred on the screen; detects the screen every time.
int16_t CentreColumn(Toolkit& tk, const char* text);

}  // namespace toolkit
