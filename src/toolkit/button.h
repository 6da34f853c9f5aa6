// The push button: a caption, framed or not, that the dialog manager focuses and runs; its box
// is what a mouse press hits.
#pragma once

#include <cstdint>

#include "toolkit/widget.h"

namespace toolkit {

struct Toolkit;

struct Button {
  int16_t attr;       // not focused
  int16_t focusAttr;  // focused
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
  int16_t textRow;
  int16_t textCol;
  const char* text;
  int16_t framed;   // not 0: a frame round the box, double when focused, single when not
  int16_t focused;  // 1 while drawn as focused
  ExitKeyList exitKeys;
  int16_t lastKey;
};

// MsgInit, MsgDraw, MsgRun (1, 2, 5 or 9), MsgHitTest, MsgReset; other messages yield 0.
int16_t ButtonProc(Toolkit& tk, int16_t message, Button& button);

}  // namespace toolkit
