/*
 * Edits a line of text in place in the caller's buffer and shows a window of it on one screen row.
 * Each message builds a short-lived editor around the caller's record, which keeps cursor, scroll
 * and insert mode between calls. Key handling changes buffer and cursor first, then redraws and
 * places the hardware cursor; the single move and edit messages leave the drawing to the caller. A
 * run polls keys and mouse until a step has something to report, so the caller sends it again to
 * go on.
 */
#include "toolkit/input_line.h"

#include <cstring>

#include "toolkit/char_filter.h"
#include "toolkit/cursor.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// The buffer pointer is copied on construction, so line.buffer must be set by then.
class LineEditor {
 public:
  LineEditor(Toolkit& tk, InputLine& line) : tk_(tk), l_(line), b_(line.buffer) {}

  int Length() const { return static_cast<int>(std::strlen(b_)); }
  // The zero test is needed because strchr also finds the terminator: without it the end of the
  // text would count as a template character.
  bool IsLiteral(char c) const { return c != 0 && l_.literals && std::strchr(l_.literals, c); }
  bool HasLiterals() const { return l_.literals && l_.literals[0]; }
  static bool IsSeparator(char c) { return c != 0 && std::strchr(WordSeparators, c); }

  void DrawField() {
    b_[l_.maxLen] = 0;
    const char* visible = b_ + l_.scroll;
    const int n = static_cast<int>(std::strlen(visible));
    const auto attr = static_cast<uint16_t>(l_.attr);
    // PutText does not clip, so it serves only text that fits the field and has no marking.
    // Otherwise the loop below writes exactly width cells one by one.
    if (l_.width >= n && l_.markAttr == 0) {
      PutText(tk_, attr, l_.row, l_.col, visible);
      if (n < l_.width)
        PutRepeat(tk_, attr, l_.row, static_cast<int16_t>(l_.col + n),
                  static_cast<int16_t>(l_.width - n), kBlank);
      return;
    }
    for (int i = 0; i < l_.width; ++i) {
      const int index = l_.scroll + i;
      // The marks are inclusive indexes into the buffer, not field columns: with scroll 5 and
      // markStart 6 the marking begins in the second cell.
      const bool marked = l_.markAttr != 0 && l_.markStart <= index && index <= l_.markEnd;
      const uint8_t ch = i < n ? static_cast<uint8_t>(visible[i]) : kBlank;
      PutRepeat(tk_, static_cast<uint16_t>(marked ? l_.markAttr : l_.attr), l_.row,
                static_cast<int16_t>(l_.col + i), 1, ch);
    }
  }
  void DrawAll() {
    if (l_.label)
      PutText(tk_, static_cast<uint16_t>(l_.labelAttr), l_.labelRow, l_.labelCol, l_.label);
    DrawField();
  }
  void PlaceCursor() {
    SetCursorPos(tk_, l_.row, static_cast<int16_t>(l_.col + l_.cursor - l_.scroll));
  }
  void SetShape(int16_t code) {
    if (code == kShapeOff) CursorOff(tk_);
    if (code == kShapeUnderline) CursorUnderline(tk_);
    if (code == kShapeBlock) CursorBlock(tk_);
  }
  void ModeShape() { SetShape(l_.insert ? l_.insertShape : l_.overwriteShape); }

  // Takes the smallest scroll that keeps the cursor visible, whatever it was before: width 10 and
  // cursor 12 give scroll 3, with the cursor in the last cell.
  void AdjustScroll() {
    l_.scroll = l_.cursor < l_.width ? 0 : static_cast<int16_t>(l_.cursor + 1 - l_.width);
  }

  int16_t Right() {
    // The cursor may stand on the zero behind the text but not beyond it, and not past index
    // maxLen - 1.
    if (l_.cursor + 1 >= l_.maxLen || b_[l_.cursor] == 0) return ResAtEnd;
    const int oldOffset = l_.cursor - l_.scroll;
    ++l_.cursor;
    if (IsLiteral(b_[l_.cursor])) return Right();
    // With width 10, scroll 0 and cursor 9, a step to 10 makes the scroll 1 and the cursor stays
    // in the last cell.
    if (oldOffset == l_.width - 1) ++l_.scroll;
    return 0;
  }
  int16_t Left() {
    if (l_.cursor == 0) return ResAtStart;
    const int oldOffset = l_.cursor - l_.scroll;
    --l_.cursor;
    if (IsLiteral(b_[l_.cursor])) return Left();
    if (oldOffset == 0) --l_.scroll;
    return 0;
  }
  void Home() { l_.cursor = l_.scroll = 0; }
  void End() {
    int p = Length();
    // In a full buffer the cursor stands on the last character instead of the terminator: length
    // 40 with maxLen 40 gives 39.
    if (p >= l_.maxLen) p = p - 1;
    l_.cursor = static_cast<int16_t>(p);
    AdjustScroll();
  }
  // Passes the rest of the word, then the separators after it: in "AB CD" from 0 the first loop
  // stops at 2 and the second at 3. At maxLen it steps back one to stay inside the text.
  void WordRight() {
    int p = l_.cursor;
    while (b_[p] && !IsSeparator(b_[p]))
      ++p;
    if (p == l_.maxLen) --p;
    while (b_[p] && IsSeparator(b_[p]))
      ++p;
    if (p == l_.maxLen) --p;
    l_.cursor = static_cast<int16_t>(p);
    AdjustScroll();
  }
  void WordLeft() {
    const int e = l_.cursor;
    int p = e;
    auto back = [&] {
      if (IsSeparator(b_[p])) {
        while (p > 0 && IsSeparator(b_[p]))
          --p;
      }
      while (p > 0 && !IsSeparator(b_[p]))
        --p;
    };
    back();
    // Moving just one place means the cursor stood on a word's first letter and has only reached
    // the separator before it, so another pass finds the previous word. In "AB CD" position 4
    // leads to 3, and 3 leads to 0.
    if (p == e - 1) back();
    while (b_[p] && IsSeparator(b_[p]))
      ++p;
    if (p == l_.maxLen) --p;
    l_.cursor = static_cast<int16_t>(p);
    AdjustScroll();
  }
  int16_t SetColumn(int16_t column) {
    // A negative column is refused like any position that does not exist.
    if (column < 0) return ResBadPosition;
    const int p = column == 0 ? 0 : column - 1;
    // The byte before the target must be text: for "ABC" columns 1 to 4 are accepted and 5 is
    // refused. A template character's place is refused too.
    if (p > l_.maxLen || (p > 0 && b_[p - 1] == 0) || IsLiteral(b_[p])) return ResBadPosition;
    l_.cursor = static_cast<int16_t>(p);
    AdjustScroll();
    return 0;
  }

  // Shifts the text from the cursor one place right, as far as the next template character; the
  // last character of a full stretch is lost. With "-" as template, "12-34" at 0 becomes "11-34",
  // and the caller then overwrites the first cell. The shift overwrites the text's old terminator,
  // so the zeros kept behind the text are what still end it. ResFull is a report and does not stop
  // the shift.
  int16_t OpenGap() {
    const int16_t answer = Length() + 1 >= l_.maxLen && !HasLiterals() ? ResFull : 0;
    l_.modified = 1;
    int p = l_.cursor;
    while (b_[p] && !IsLiteral(b_[p]))
      ++p;
    if (p >= l_.maxLen) p = l_.maxLen - 1;
    if (IsLiteral(b_[p])) p = p - 1;
    for (int i = p; i > l_.cursor; --i)
      b_[i] = b_[i - 1];
    return answer;
  }
  int16_t DeleteChar() {
    if (b_[l_.cursor] == 0) return ResNothingToDelete;
    int p = l_.cursor;
    while (b_[p + 1] && !IsLiteral(b_[p + 1])) {
      b_[p] = b_[p + 1];
      ++p;
    }
    // A stretch before a template character is refilled with a blank so that the template keeps
    // its place: deleting at 0 turns "12-34" into "2 -34".
    b_[p] = IsLiteral(b_[p + 1]) ? ' ' : 0;
    l_.modified = 1;
    return 0;
  }
  int16_t Backspace() {
    // Left passes over template characters, so at 3 in "12-34" it is the 2 that goes.
    if (Left() != 0) return ResAtStart;
    DeleteChar();
    return 0;
  }
  void ToggleInsert() {
    l_.insert = l_.insert ? 0 : 1;
    ModeShape();
  }

  int16_t NotHandled(uint16_t key) {
    l_.lastKey = static_cast<int16_t>(key);
    return ResKeyNotHandled;
  }
  int16_t CharStep(uint16_t key) {
    // With a scan code, a low byte of 0xE0 marks a grey key of the enhanced keyboard; without one
    // it is the character itself.
    if ((key & 0xFF) == 0xE0 && (key >> 8) != 0) return NotHandled(key);
    uint16_t c = key & 0xFF;
    if (c == 0) {
      c = TranslateAltKey(key);
      // An Alt key that is not in the table comes back unchanged, with its scan code still in the
      // high byte.
      if (c > 0xFF) return NotHandled(key);
    }
    const char ch = static_cast<char>(c);
    if (c != 0 && l_.charList && std::strchr(l_.charList, ch)) {
      if (l_.listMode == 1) return NotHandled(key);
    } else {
      c = FilterChar(c, static_cast<CharClass>(l_.charClass));
    }
    if (c == 0) {
      // A filtered character leaves 0 in lastKey, which tells it from an unhandled key, whose word
      // is kept there.
      l_.lastKey = 0;
      return ResKeyNotHandled;
    }
    // The last byte of the buffer holds the text's end: nothing is stored there.
    if (l_.cursor >= l_.maxLen) return ResAtEnd;
    const int16_t gap = l_.insert ? OpenGap() : 0;
    l_.modified = 1;
    b_[l_.cursor] = static_cast<char>(c);
    const int16_t moved = Right();
    // Reaching the end takes precedence over the report of a full buffer.
    return gap == ResFull && moved == 0 ? ResFull : moved;
  }

  int16_t KeyStep(uint16_t key) {
    const int16_t cursor = l_.cursor;
    const int16_t scroll = l_.scroll;
    int16_t report = 0;
    if (key == KeyBackspace) {
      report = Backspace();
    } else if (IsKey(key, KeyHome)) {
      Home();
    } else if (IsKey(key, KeyLeft)) {
      report = Left();
    } else if (IsKey(key, KeyRight)) {
      report = Right();
    } else if (IsKey(key, KeyEnd)) {
      End();
    } else if (IsKey(key, KeyIns)) {
      ToggleInsert();
    } else if (IsKey(key, KeyDel)) {
      report = DeleteChar();
    } else if (IsKey(key, KeyCtrlLeft)) {
      WordLeft();
    } else if (IsKey(key, KeyCtrlRight)) {
      WordRight();
    } else {
      report = CharStep(key);
    }
    DrawAll();
    PlaceCursor();
    // A key that moved the cursor or the window reports ResChanged, which also ends a run; Del
    // inside the text reports 0 and the run goes on.
    if (report == 0 && (l_.cursor != cursor || l_.scroll != scroll)) report = ResChanged;
    return report;
  }
  int16_t Key(uint16_t key) {
    if (InExitKeys(l_.exitKeys, key)) {
      l_.lastKey = static_cast<int16_t>(key);
      return ResExitKey;
    }
    return KeyStep(key);
  }

  bool PressOnField() const {
    const MouseState& m = tk_.mouse;
    return m.leftDown && m.leftPressRow == l_.row && m.leftPressCol >= l_.col &&
           m.leftPressCol <= l_.col + l_.width - 1;
  }
  void PlaceByMouse() {
    const int16_t before = l_.cursor;
    // With scroll 5 and the field at column 7, a press at column 10 means index 8.
    const int p = l_.scroll + (tk_.mouse.leftPressCol - l_.col);
    // Past the end of the text (every byte after it is zero): the End move.
    if (p > Length()) {
      End();
    } else {
      l_.cursor = static_cast<int16_t>(p);
      if (IsLiteral(b_[p])) l_.cursor = before;
    }
    PlaceCursor();
  }

  int16_t Run() {
    ModeShape();
    if (IsLiteral(b_[l_.cursor])) Right();
    PlaceCursor();
    for (;;) {
      if (KeyPressed(tk_)) {
        const uint16_t key = GetKey(tk_);
        if (InExitKeys(l_.exitKeys, key)) {
          l_.lastKey = static_cast<int16_t>(key);
          DrawField();
          return ResExitKey;
        }
        const int16_t report = KeyStep(key);
        if (report != 0) return report;
      } else if (tk_.mouse.leftDown) {
        if (!PressOnField() || tk_.mouse.moved) {
          // lastKey tells the two cases apart: 1 for a mouse moved with the button down, 0 for a
          // press outside the field.
          l_.lastKey = tk_.mouse.moved ? 1 : 0;
          return ResMouseAway;
        }
        PlaceByMouse();
      }
      tk_.machine.Idle();
    }
  }

 private:
  Toolkit& tk_;
  InputLine& l_;
  char* b_;
};

void Init(Toolkit& tk, InputLine& line) {
  line = InputLine{};
  line.labelAttr = static_cast<int16_t>(tk.colours.normal);
  line.attr = static_cast<int16_t>(tk.colours.highlight);
  line.width = 40;
  line.maxLen = 40;
  line.charClass = ClassAny;
  // Lines left with this default share one buffer, and so their text.
  line.buffer = tk.defaultLineBuffer.data();
  line.exitKeys = InputLineExitKeys;
  line.insert = 1;
  line.insertShape = kShapeBlock;
  line.overwriteShape = kShapeUnderline;
}

// Keeps the text, the layout and the insert mode; cursor, scroll and marks go back to the start.
void Reset(InputLine& line) {
  if (!line.exitKeys) line.exitKeys = InputLineExitKeys;
  line.markStart = line.markEnd = line.lastKey = 0;
  line.cursor = line.scroll = line.modified = 0;
}

}  // namespace

int16_t InputLineProc(Toolkit& tk, int16_t message, InputLine& line, int16_t argument) {
  if (message == MsgInit) {
    Init(tk, line);
    return 0;
  }
  if (message == MsgReset) {
    Reset(line);
    return 0;
  }
  // Built only after MsgInit and MsgReset are dealt with, since MsgInit replaces the buffer
  // pointer the editor copies.
  LineEditor e(tk, line);
  const auto key = static_cast<uint16_t>(argument);
  switch (message) {
    case MsgDraw:
      e.DrawAll();
      return 0;
    case MsgDrawContents:
      e.DrawField();
      return 0;
    case MsgRun:
      return e.Run();
    case MsgKey:
      return e.Key(key);
    case MsgChar:
      return e.CharStep(key);
    case MsgHome:
      e.Home();
      return 0;
    case MsgEnd:
      e.End();
      return 0;
    case MsgRight:
      return e.Right();
    case MsgLeft:
      return e.Left();
    case MsgSetColumn:
      return e.SetColumn(argument);
    case MsgOpenGap:
      return e.OpenGap();
    case MsgDeleteChar:
      return e.DeleteChar();
    case MsgClearBuffer:
      // Clears the terminator's byte too, but leaves cursor and scroll where they were.
      std::memset(line.buffer, 0, static_cast<size_t>(line.maxLen) + 1);
      return 0;
    case MsgHitTest:
      return e.PressOnField() ? ResHit : ResMouseAway;
    default:
      return 0;
  }
}

}  // namespace toolkit
