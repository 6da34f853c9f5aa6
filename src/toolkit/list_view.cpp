/*
 * Shows a null-terminated array of strings as a grid in a box, filled down each column and then to
 * the right, and moves a current entry through it by key or mouse. The caller's record holds all
 * positions. Drawing the frame also computes the grid, so it must come before any move and again
 * when the items change. Moves share one path that scrolls by whole columns and redraws as little
 * as it can. A run handles one key or press and returns a result code, so the caller repeats it.
 */
#include "toolkit/list_view.h"

#include <algorithm>
#include <cstring>

#include "toolkit/box.h"
#include "toolkit/cursor.h"
#include "toolkit/delay.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/toolkit.h"

namespace toolkit {

namespace {

// Folds a to z only; national letters of the code page compare as they are.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One list view at work. A box too small for the layout (no entry row, no column that fits)
// has an empty grid: it draws its frame and refuses every move, so nothing divides by zero.
class Lister {
 public:
  Lister(Toolkit& tk, ListView& list) : tk_(tk), l_(list) {}

  bool HasGrid() const { return l_.rows > 0 && l_.visCols > 0; }
  int Inside() const { return l_.right - l_.left - 1; }
  // The scroll bar without its two arrows: edges 2 and 77 give 74 columns inside and a track of
  // 72.
  int Track() const { return l_.right - l_.left - 3; }

  void Layout() {
    int count = 0;
    int longest = 0;
    while (l_.items[count]) {
      longest = std::max(longest, static_cast<int>(std::strlen(l_.items[count])));
      ++count;
    }
    l_.count = static_cast<int16_t>(count);
    // The array may have become shorter since the last layout; a current entry beyond its end goes
    // back to the top.
    if (l_.current >= count) l_.current = l_.first = 0;
    l_.rows = static_cast<int16_t>(std::max(0, l_.bottom - l_.top - 1));
    // Rounds up so that a partly filled column counts: 11 entries in 5 rows need 3 columns.
    l_.totalCols = static_cast<int16_t>(l_.rows > 0 ? (count + l_.rows - 1) / l_.rows : 0);
    const int inside = Inside();
    // With fixedWidth set but colWidth 0 the width is computed this once and then kept by later
    // layouts.
    if (!(l_.fixedWidth && l_.colWidth != 0)) {
      int w = longest + 1;
      if (w >= inside) {
        w = std::max(inside, 1);  // too narrow for the longest entry: one cut column
      } else {
        // Widens the columns as long as the unused rest at the right does not grow. With 74
        // columns inside and a longest entry of 12, 13 leaves 9, 14 leaves 4 and 15 would leave
        // 14, so the width is 14.
        while (w < inside && inside % (w + 1) <= inside % w)
          ++w;
      }
      l_.colWidth = static_cast<int16_t>(w);
    }
    l_.visCols = static_cast<int16_t>(inside > 0 && l_.colWidth > 0 ? inside / l_.colWidth : 0);
    l_.perPage = static_cast<int16_t>(l_.rows * l_.visCols);
  }

  void DrawFrame() {
    // Forgets the old thumb, as the box is about to be drawn over it; DrawThumb would otherwise
    // put a track cell at the old place.
    l_.thumbCol = -1;
    Layout();
    if (l_.boxStyle >= 0)
      DrawBox(tk_, Attr(l_.attr), l_.boxStyle, l_.top, l_.left, l_.bottom, l_.right);
    // The bar is written over the box's bottom border, so it follows DrawBox, and it appears only
    // when some columns do not fit.
    if (l_.scrollBar && l_.visCols < l_.totalCols && Track() > 0) {
      const uint16_t a = Attr(l_.scrollAttr);
      PutRepeat(tk_, a, l_.bottom, static_cast<int16_t>(l_.left + 1), 1, kArrowLeft);
      PutRepeat(tk_, a, l_.bottom, static_cast<int16_t>(l_.right - 1), 1, kArrowRight);
      PutRepeat(tk_, a, l_.bottom, static_cast<int16_t>(l_.left + 2), static_cast<int16_t>(Track()),
                tk_.listScroll.track);
      DrawThumb();
    }
    if (l_.title) {
      const int length = static_cast<int>(std::strlen(l_.title));
      PutText(tk_, Attr(l_.titleAttr), l_.top,
              static_cast<int16_t>(l_.left + 1 + (Inside() - length) / 2), l_.title);
    }
  }
  void ClearInside() {
    // FillRect does not check its arguments, so a box with no inside must be stopped here.
    if (l_.bottom - l_.top >= 2 && Inside() > 0)
      FillRect(tk_, Attr(l_.attr), static_cast<int16_t>(l_.top + 1),
               static_cast<int16_t>(l_.left + 1), static_cast<int16_t>(l_.bottom - 1),
               static_cast<int16_t>(l_.right - 1));
  }

  void DrawThumb() {
    if (!l_.scrollBar || l_.totalCols <= l_.visCols || Track() <= 0 || l_.count == 0) return;
    const uint16_t a = Attr(l_.scrollAttr);
    if (l_.thumbCol >= 0) PutRepeat(tk_, a, l_.bottom, l_.thumbCol, 1, tk_.listScroll.track);
    // Scales the current entry to the track: with left 2, a track of 72 and entry 50 of 100, the
    // thumb goes to column 2 + 2 + 36 = 40.
    int col = l_.left + 2 + (l_.current * Track()) / l_.count;
    if (col > l_.right - 2) col = l_.right - 2;
    l_.thumbCol = static_cast<int16_t>(col);
    PutRepeat(tk_, a, l_.bottom, l_.thumbCol, 1, tk_.listScroll.thumb);
  }

  bool Marked(int i) const { return l_.marks && l_.marks[i] == 1; }
  // Needs a grid, since it divides by rows. With 5 rows and first 10, entry 17 is 7 places on:
  // third row, second column.
  int16_t EntryRow(int i) const {
    return static_cast<int16_t>(l_.top + 1 + (i - l_.first) % l_.rows);
  }
  int16_t EntryCol(int i) const {
    return static_cast<int16_t>(l_.left + 1 + (i - l_.first) / l_.rows * l_.colWidth);
  }
  void DrawEntry(int i, int16_t attr) {
    const uint16_t offset =
        static_cast<uint16_t>(EntryCol(i) * 2 + EntryRow(i) * BytesPerRow(*DetectOnce()));
    // Places beyond the last entry are written as blanks, which wipes what an earlier page left
    // there.
    PutField(tk_, Attr(attr), offset, l_.colWidth, i < l_.count ? l_.items[i] : "");
  }
  int16_t EntryAttr(int i) const {
    // A mark hides the highlight, so on a marked entry only the cursor shows that it is current.
    if (Marked(i)) return l_.markAttr;
    return i == l_.current ? l_.highlightAttr : l_.attr;
  }
  void CursorOnCurrent() { SetCursorPos(tk_, EntryRow(l_.current), EntryCol(l_.current)); }

  void DrawEntries(bool withCursor) {
    if (!HasGrid()) return;
    for (int i = l_.first; i < l_.first + l_.perPage; ++i)
      DrawEntry(i, i < l_.count ? EntryAttr(i) : l_.attr);
    DrawThumb();
    if (withCursor && l_.count > 0) CursorOnCurrent();
  }
  // The move stayed on the page: the old entry loses the highlight, the new one gets it.
  void TwoCells(int old) {
    DrawEntry(old, Marked(old) ? l_.markAttr : l_.attr);
    // A marked entry already stands in its mark colour and needs no redraw.
    if (!Marked(l_.current)) DrawEntry(l_.current, l_.highlightAttr);
    CursorOnCurrent();
    DrawThumb();
  }
  bool OnPage(int i) const { return i >= l_.first && i < l_.first + l_.perPage; }
  // Makes `target` current, scrolling by whole columns; 8.
  int16_t MoveTo(int target) {
    // The target must be a valid index; the callers check it. With 5 rows, 25 places per page and
    // first 0, target 27 moves first to 5. Even a move to the entry that is already current
    // answers ResChanged.
    const int old = l_.current;
    l_.current = static_cast<int16_t>(target);
    if (OnPage(target)) {
      TwoCells(old);
      return ResChanged;
    }
    while (target < l_.first)
      l_.first = static_cast<int16_t>(l_.first - l_.rows);
    while (target >= l_.first + l_.perPage)
      l_.first = static_cast<int16_t>(l_.first + l_.rows);
    DrawEntries(true);
    return ResChanged;
  }

  int16_t Down() {
    if (!HasGrid() || l_.current >= l_.count - 1) return ResAtEnd;
    return MoveTo(l_.current + 1);
  }
  int16_t Up() {
    if (!HasGrid() || l_.current <= 0) return ResAtStart;
    return MoveTo(l_.current - 1);
  }
  int16_t Right() {
    if (!HasGrid()) return ResAtEnd;
    int target = l_.current + l_.rows;
    // A short last column has no entry beside the current one, so the move ends on the last entry:
    // of 12 entries in 5 rows, 8 leads to 11.
    if (target >= l_.count) {
      if (l_.current >= l_.count - 1) return ResAtEnd;
      target = l_.count - 1;
    }
    return MoveTo(target);
  }
  int16_t Left() {
    if (!HasGrid()) return ResAtStart;
    int target = l_.current - l_.rows;
    if (target < 0) {
      if (l_.current == 0) return ResAtStart;
      target = 0;
    }
    return MoveTo(target);
  }
  int16_t SetCurrent(int target) {
    if (!HasGrid() || target < 0 || target >= l_.count) return ResBadPosition;
    return MoveTo(target);
  }
  int16_t PageDown() {
    if (!HasGrid()) return ResAtEnd;
    // The target is the first entry after the page, and MoveTo scrolls just far enough to show it:
    // from first 0 with 5 rows and 25 places, entry 25 becomes current and first becomes 5.
    // PageUp, by contrast, ends with its target at the top left.
    const int target = l_.first + l_.perPage;
    return target < l_.count ? SetCurrent(target) : Last();
  }
  int16_t PageUp() {
    if (!HasGrid()) return ResAtStart;
    const int target = l_.first - l_.perPage;
    return target >= 0 ? SetCurrent(target) : First();
  }
  int16_t First() {
    if (!HasGrid() || l_.current == 0) return ResAtStart;
    l_.current = l_.first = 0;
    DrawEntries(true);
    return ResChanged;
  }
  int16_t Last() {
    // The grid test also protects the loop below, which would not end with a perPage of 0.
    if (!HasGrid() || l_.count == 0 || l_.current == l_.count - 1) return ResAtEnd;
    // Advances by whole pages: 60 entries at 25 per page take first from 0 to 50, and the final
    // page shows 10 entries.
    while (l_.first + l_.perPage < l_.count)
      l_.first = static_cast<int16_t>(l_.first + l_.perPage);
    l_.current = static_cast<int16_t>(l_.count - 1);
    DrawEntries(true);
    return ResChanged;
  }

  void ToggleMark(int i) {
    if (l_.marks && i >= 0 && i < l_.count) l_.marks[i] = l_.marks[i] == 1 ? 0 : 1;
  }

  // Exit keys are looked up first, so a list that names a movement key there gets it back instead
  // of the move.
  int16_t RunKey(uint16_t key) {
    if (InExitKeys(l_.exitKeys, key)) {
      l_.lastKey = static_cast<int16_t>(key);
      return ResExitKey;
    }
    if (key == KeySpace) {
      if (l_.marks) {
        ToggleMark(l_.current);
        DrawEntries(true);
      }
      // Space is reported as not handled even after it has toggled a mark, so the caller still
      // gets to see it.
      l_.lastKey = static_cast<int16_t>(key);
      return ResKeyNotHandled;
    }
    if (IsKey(key, KeyHome) || IsKey(key, KeyCtrlHome)) return First();
    if (IsKey(key, KeyEnd) || IsKey(key, KeyCtrlEnd)) return Last();
    if (IsKey(key, KeyUp)) return Up();
    if (IsKey(key, KeyDown)) return Down();
    if (IsKey(key, KeyLeft)) return Left();
    if (IsKey(key, KeyRight)) return Right();
    if (IsKey(key, KeyPgUp)) return PageUp();
    if (IsKey(key, KeyPgDn)) return PageDown();
    l_.lastKey = static_cast<int16_t>(key);
    return ResKeyNotHandled;
  }

  // The entry under a cell of the grid, or -1.
  int EntryAt(int row, int col) const {
    // Unlike PressEntry, which turns an invalid place into the last entry, this answers -1 for
    // borders, blank cells and the strip right of the last column.
    if (!HasGrid() || row <= l_.top || row >= l_.bottom || col <= l_.left) return -1;
    const int column = (col - l_.left - 1) / l_.colWidth;
    if (column >= l_.visCols) return -1;
    const int i = l_.first + column * l_.rows + (row - l_.top - 1);
    return i < l_.count ? i : -1;
  }

  // Holding a scroll-bar button: a step every 20 hundredths while the thumb is on the
  // pressed side and the button is down.
  void RepeatScroll(int col, bool towardsLeft) {
    auto thumbBeyond = [&] { return towardsLeft ? l_.thumbCol > col : l_.thumbCol < col; };
    while (tk_.mouse.leftDown && thumbBeyond()) {
      if (towardsLeft) {
        // The arrow cells move by one column, any other cell of the bar by a page. The thumb
        // cannot reach an arrow cell, so holding an arrow repeats until the button is released.
        col == l_.left + 1 ? Left() : PageUp();
      } else {
        col == l_.right - 1 ? Right() : PageDown();
      }
      Delay(tk_, kScrollRepeat);
    }
    // Marks the press as dealt with, so the next run does not take it up again.
    tk_.mouse.leftDown = 0;
  }
  void DragThumb() {
    // Entries per track cell: 300 entries on a track of 72 move 4 at a time. The minimum of 1
    // keeps short lists moving, where the division gives 0.
    const int step = std::max(1, l_.count / Track());
    while (tk_.mouse.leftDown) {
      const int col = tk_.mouse.moveCol;
      if (col != l_.thumbCol) {
        if (col > l_.thumbCol) {
          if (SetCurrent(l_.current + step) == ResBadPosition) Last();
        } else {
          SetCurrent(l_.current < step ? 0 : l_.current - step);
        }
        // The pointer is put back on the thumb and the recorded column with it, so the next pass
        // sees no difference until the mouse moves again.
        tk_.mouse.moveCol = static_cast<uint16_t>(l_.thumbCol);
        MouseMoveTo(tk_, l_.thumbCol, l_.bottom);
      }
      tk_.machine.Idle();
    }
  }
  int16_t PressEntry(int row, int col) {
    int16_t answer = ResMouseAway;
    const int target =
        HasGrid() ? l_.first + (col - l_.left - 1) / l_.colWidth * l_.rows + (row - l_.top - 1)
                  : -1;
    answer = SetCurrent(target);
    // A press below the last entry gives an index beyond the list and picks the last entry
    // instead.
    if (answer == ResBadPosition) answer = Last();
    DrawEntries(true);
    // A double click toggles the mark in a list that has marks; in one without, it is reported as
    // ResClicked.
    if (tk_.mouse.doubleClick) {
      if (l_.marks) {
        ToggleMark(l_.current);
        DrawEntries(true);
        tk_.mouse.leftDown = 0;
      } else {
        answer = ResClicked;
      }
    }
    if (l_.marks) {
      // Waits until the button is released or the mouse moves; marking by dragging starts only if
      // the button is still down after that.
      while (tk_.mouse.leftDown && !tk_.mouse.moved)
        tk_.machine.Idle();
      if (tk_.mouse.leftDown) {
        int visited = l_.current;
        while (tk_.mouse.leftDown) {
          const int under = EntryAt(tk_.mouse.moveRow, tk_.mouse.moveCol);
          if (under >= 0 && under != visited) {
            // An entry is toggled when the pointer leaves it for another: dragging from A over B
            // to C toggles A and B and leaves C current but not toggled.
            ToggleMark(l_.current);
            SetCurrent(under);
            DrawEntries(true);
            visited = under;
          }
          tk_.machine.Idle();
        }
        answer = ResMarked;
      }
    }
    tk_.mouse.leftDown = 0;
    return answer;
  }
  int16_t Press() {
    const int row = tk_.mouse.leftPressRow;
    const int col = tk_.mouse.leftPressCol;
    Delay(tk_, kScrollRepeat);
    int16_t answer = ResMouseAway;
    // The thumb's column splits the bar: a press to its left scrolls back, one to its right
    // scrolls forward, and one on the thumb drags it.
    if (row == l_.bottom && l_.thumbCol > col) {
      RepeatScroll(col, true);
    } else if (row == l_.bottom && l_.thumbCol < col) {
      RepeatScroll(col, false);
    } else if (row == l_.bottom) {
      DragThumb();
      answer = 0;
    } else {
      answer = PressEntry(row, col);
    }
    // A change made by the mouse is reported as ResPicked, so the caller can tell it from a move
    // by key.
    return answer == ResChanged ? ResPicked : answer;
  }
  bool InBox(int row, int col) const {
    return row >= l_.top && row <= l_.bottom && col >= l_.left && col <= l_.right;
  }
  int16_t Run() {
    if (HasGrid() && l_.count > 0) CursorOnCurrent();
    for (;;) {
      if (KeyPressed(tk_)) return RunKey(GetKey(tk_));
      if (tk_.mouse.leftDown) {
        const int row = tk_.mouse.leftPressRow;
        const int col = tk_.mouse.leftPressCol;
        // The right and bottom borders count as part of the list here, the left and top ones do
        // not. A press on those two is inside the box yet starts nothing, and the loop goes on
        // waiting.
        if (col > l_.left && col <= l_.right && row > l_.top && row <= l_.bottom) return Press();
        if (!InBox(row, col)) return ResMouseAway;
      }
      tk_.machine.Idle();
    }
  }

  // Works on the key that RunKey left in lastKey, and returns 0 after a move and -1 otherwise. If
  // the current entry already starts with that letter, only the one right after it is tried, so
  // equal initials should stand together. With ALPHA, BETA, BRAVO and ALPHA current, B goes to
  // BETA, then to BRAVO, then gives -1.
  int16_t TypeAhead() {
    if (!l_.items || l_.count == 0 || l_.current >= l_.count) return -1;
    const char c = Upper(static_cast<char>(l_.lastKey & 0xFF));
    if (c == Upper(l_.items[l_.current][0])) {
      if (l_.current + 1 < l_.count && Upper(l_.items[l_.current + 1][0]) == c)
        return Down() == ResChanged ? 0 : -1;
      return -1;
    }
    for (int i = 0; i < l_.count; ++i) {
      if (Upper(l_.items[i][0]) == c) return SetCurrent(i) == ResChanged ? 0 : -1;
    }
    return -1;
  }

 private:
  static uint16_t Attr(int16_t attr) { return static_cast<uint16_t>(attr); }
  const ScreenInfo* DetectOnce() {
    GetVideoSegment(tk_);
    return &tk_.screen;
  }

  Toolkit& tk_;
  ListView& l_;
};

// The box covers the whole screen by default. Items and marks are left null: items must be set
// before the list can be drawn, and without marks Space toggles nothing.
void Init(Toolkit& tk, ListView& l) {
  const ScreenInfo* screen = DetectScreen(tk);
  l = ListView{};
  l.attr = static_cast<int16_t>(tk.colours.normal);
  l.highlightAttr = static_cast<int16_t>(tk.colours.highlight);
  l.bottom = static_cast<int16_t>(screen->rows - 1);
  l.right = static_cast<int16_t>(screen->columns - 1);
  l.boxStyle = 1;
  l.scrollBar = 1;
  l.scrollAttr = static_cast<int16_t>(tk.colours.highlight);
  l.markAttr = static_cast<int16_t>(tk.colours.highlight);
  l.titleAttr = static_cast<int16_t>(tk.colours.normal);
  l.exitKeys = ListViewExitKeys;
  l.thumbCol = -1;
}

}  // namespace

int16_t ListViewProc(Toolkit& tk, int16_t message, ListView& list, int16_t argument,
                     int16_t argument2) {
  Lister v(tk, list);
  // These messages work without items, so they are answered before the items test below.
  switch (message) {
    case MsgInit:
      Init(tk, list);
      return 0;
    case MsgReset:
      list.current = list.first = list.lastKey = 0;
      list.thumbCol = -1;
      if (!list.exitKeys) list.exitKeys = ListViewExitKeys;
      return 0;
    case MsgSetScrollChars:
      // The scroll characters belong to the toolkit, so a change shows in every list drawn
      // afterwards.
      tk.listScroll = {static_cast<uint8_t>(argument), static_cast<uint8_t>(argument2)};
      return 0;
    case MsgClearInside:
      v.ClearInside();
      return 0;
    case MsgHitTest:
      return tk.mouse.leftDown && v.InBox(tk.mouse.leftPressRow, tk.mouse.leftPressCol)
                 ? ResHit
                 : ResMouseAway;
    default:
      break;
  }
  if (!list.items) return message == MsgDrawContents ? 0 : ResNoItems;
  switch (message) {
    case MsgDraw:
      // The frame comes first because it computes the grid that DrawEntries uses, and the inside
      // is cleared before the entries are written into it.
      v.DrawFrame();
      v.ClearInside();
      v.DrawEntries(false);
      return 0;
    case MsgDrawContents:
      // Draws with the grid and count of the last layout; after a change of the items array, draw
      // the whole list or its frame first.
      v.DrawEntries(false);
      return 0;
    case MsgRun:
      return v.Run();
    case MsgDrawFrame:
      v.DrawFrame();
      return 0;
    case MsgFirst:
      return v.First();
    case MsgLast:
      return v.Last();
    case MsgUp:
      return v.Up();
    case MsgDown:
      return v.Down();
    case MsgSetCurrent:
      return v.SetCurrent(argument);
    default:
      return 0;
  }
}

int16_t ListViewTypeAhead(Toolkit& tk, ListView& list) {
  return Lister(tk, list).TypeAhead();
}

}  // namespace toolkit
