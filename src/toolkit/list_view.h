// The list view: a table of strings in a framed box, laid out in columns that scroll sideways
// a whole column at a time, one current entry, optional marks, a horizontal scroll bar in the
// bottom frame row, and the mouse (arrows, track, thumb drag, entry presses, mark drags).
#pragma once

#include <cstdint>

#include "toolkit/widget.h"

namespace toolkit {

struct Toolkit;

struct ListView {
  int16_t attr;
  int16_t highlightAttr;
  int16_t top;
  int16_t left;
  int16_t bottom;  // also the scroll-bar row
  int16_t right;
  int16_t boxStyle;  // negative: no frame
  int16_t scrollBar;
  int16_t scrollAttr;
  const char* const* items;  // ended by a null entry, or none
  uint8_t* marks;            // one byte per entry, 1 marked, or none
  int16_t markAttr;
  const char* title;
  int16_t titleAttr;
  ExitKeyList exitKeys;
  int16_t fixedWidth;
  int16_t count;
  int16_t colWidth;
  int16_t first;
  int16_t current;
  int16_t rows;
  int16_t visCols;
  int16_t totalCols;
  int16_t perPage;
  int16_t thumbCol;
  int16_t lastKey;
};

// List-view messages beyond the common ones.
constexpr int16_t MsgDrawFrame = 5;
constexpr int16_t MsgFirst = 6;
constexpr int16_t MsgLast = 7;
constexpr int16_t MsgUp = 8;
constexpr int16_t MsgDown = 9;
constexpr int16_t MsgSetCurrent = 10;
constexpr int16_t MsgClearInside = 11;

// The scroll bar's characters, shared by every list view of a toolkit.
struct ListScrollChars {
  uint8_t track = 176;
  uint8_t thumb = 219;
};
constexpr uint8_t kArrowLeft = 27;
constexpr uint8_t kArrowRight = 26;
// The pause between two steps while a scroll-bar button is held, in hundredths.
constexpr uint16_t kScrollRepeat = 20;

// `argument` is the entry of MsgSetCurrent and the track character of MsgSetScrollChars,
// `argument2` its thumb character.
int16_t ListViewProc(Toolkit& tk, int16_t message, ListView& list, int16_t argument = 0,
                     int16_t argument2 = 0);
// Jumps to an entry starting with lastKey's character: 0 when it moved, -1 otherwise.
int16_t ListViewTypeAhead(Toolkit& tk, ListView& list);

}  // namespace toolkit
