// The input line: a one-row text field with an optional label, horizontal scrolling, insert
// and overwrite modes, a character filter per field, template characters that stay put and
// word moves. The text lives in the caller's buffer of maxLen + 1 bytes; after the text every
// byte up to index maxLen is zero, and every operation keeps it so.
#pragma once

#include <cstdint>

#include "toolkit/widget.h"

namespace toolkit {

struct Toolkit;

struct InputLine {
  int16_t labelAttr;
  int16_t labelRow;
  int16_t labelCol;
  const char* label;  // or none
  int16_t attr;
  int16_t row;
  int16_t col;
  int16_t width;
  int16_t maxLen;
  int16_t charClass;
  int16_t listMode;      // 1: charList ends the run; else charList passes without the filter
  const char* charList;  // or none
  char* buffer;
  const char* literals;  // template characters, or none
  ExitKeyList exitKeys;
  int16_t insert;  // 1 insert, 0 overwrite
  int16_t insertShape;
  int16_t overwriteShape;
  int16_t markAttr;  // 0: no marking
  int16_t markStart;
  int16_t markEnd;
  int16_t lastKey;
  int16_t cursor;
  int16_t scroll;
  int16_t modified;
};

// Cursor shape codes of insertShape and overwriteShape; others leave the shape alone.
constexpr int16_t kShapeOff = 0;
constexpr int16_t kShapeUnderline = 1;
constexpr int16_t kShapeBlock = 2;

// The characters a word move stops at.
inline constexpr char WordSeparators[] = " #$%^&*()-_+=|\\{[}]:;\"'<,>.?/";

// The shared buffer of lines that were given none: maxLen 40 and its zero, and one to spare.
constexpr int kDefaultLineBufferSize = 42;

int16_t InputLineProc(Toolkit& tk, int16_t message, InputLine& line, int16_t argument = 0);

}  // namespace toolkit
