/*
 * Rewrites one polled key code in place before it is sent. EditMode picks the path: a plain filter
 * outside the board's edit buffer, or a table row inside it, whose action runs before the row's
 * flags and replacement code are applied. The history flags and PrintState live in TerminalState
 * and carry over from key to key, so a row's effect can depend on earlier keys. SendCount and
 * CursorKeyFlag are only raised here; the caller resets them to 1 and 0 before each call.
 */
#include "vekmon/terminal/key_translation.h"

#include "vekmon/core/key_codes.h"

namespace vekmon {

namespace {

void TranslateOutsideEditBuffer(TerminalState& s) {
  const int16_t c = s.KeyCode;
  // Codes such as 8, 13 and 25 pass. A dropped key becomes 0, which sends nothing and lets the
  // pass go on to the receive step.
  const bool dropped = (c >= 1 && c <= 7) || c == 9 || c == 11 || c == 12 || (c >= 14 && c <= 24) ||
                       c == 26 || c == kKeyLeft || c == kKeyRight || c == kKeyDown;
  if (dropped) s.KeyCode = 0;
}

// The edit-key history flags of TerminalState, as bits of a row's lists.
constexpr uint8_t kA = 1, kB = 2, kF = 4, kG = 8, kZ = 16;

// Pass exactly one bit: anything unlisted falls through to SeenCtrlZ.
int16_t& HistoryFlag(TerminalState& s, uint8_t bit) {
  switch (bit) {
    case kA:
      return s.SeenCtrlA;
    case kB:
      return s.SeenCtrlB;
    case kF:
      return s.SeenCtrlF;
    case kG:
      return s.SeenCtrlG;
    default:
      return s.SeenCtrlZ;
  }
}

// What depends on the state when a key is read (the history flags, PrintState): runs before
// the row's flags are cleared and set.
using EditAction = void (*)(TerminalState&, KeyTranslation&);

// The row clears kZ and kG only after this runs, so with SeenCtrlG at 1 the first Ctrl-A merely
// clears it and a second one sets SeenCtrlA. No row clears SeenCtrlA again.
void CtrlA(TerminalState& s, KeyTranslation&) {
  if (s.SeenCtrlZ == 0 && s.SeenCtrlG == 0) s.SeenCtrlA = 1;
}
void CtrlD(TerminalState& s, KeyTranslation&) {
  s.PrintState = kPrintArmed;
}
void CtrlF(TerminalState& s, KeyTranslation&) {
  s.SeenCtrlF = !s.SeenCtrlF;
}
void CtrlL(TerminalState& s, KeyTranslation& result) {
  if (s.SeenCtrlZ || s.SeenCtrlB || s.SeenCtrlG) {
    s.MenuState = kMenuNone;
  } else {
    // Code 19 goes out instead of 12; the row keeps becomes at kSame, so this value survives.
    s.KeyCode = 19;
    result.showTransferMenu = true;
  }
}
// The key itself is still sent. With EditMode off, prompt recognition in the terminal loop resumes
// and the next key takes the outside filter.
void LeaveEditBuffer(TerminalState& s, KeyTranslation&) {
  s.EditMode = kEditModeOff;
}
void CtrlS(TerminalState& s, KeyTranslation& result) {
  if (s.SeenCtrlF) {
    s.MenuState = kMenuNone;
  } else {
    result.showTransferMenu = true;
  }
}
void Digit3(TerminalState& s, KeyTranslation&) {
  if (s.SeenCtrlA) s.PrintState = kPrintEveryLine;
}
// Needs an earlier Ctrl-D or Digit3 to have moved PrintState off kPrintOff; otherwise D is just
// text.
void LetterD(TerminalState& s, KeyTranslation&) {
  if (s.PrintState != kPrintOff) s.PrintState = kPrintListing;
}
void LetterS(TerminalState& s, KeyTranslation& result) {
  if (s.SeenCtrlB) result.showTransferMenu = true;
}

constexpr int16_t kSame = -1;

// One key inside the edit buffer: the code sent instead of it, a second byte after it (Home,
// End), whether it is a cursor key, the history flags it clears and sets, and its action.
struct EditKey {
  int16_t key;
  int16_t becomes = kSame;
  // 0 means no second byte.
  uint8_t second = 0;
  bool cursor = false;
  uint8_t clears = 0;
  uint8_t sets = 0;
  EditAction action = nullptr;
};

// The board editor's command letters clear SeenCtrlB like the keys that end its block command.
constexpr EditKey kEditKeys[] = {
    {.key = 1, .clears = kZ | kG, .action = CtrlA},
    {.key = 2, .sets = kB},
    {.key = 4, .action = CtrlD},
    {.key = 5, .clears = kZ | kG | kF},
    {.key = 6, .clears = kB, .action = CtrlF},
    {.key = 7, .sets = kG},
    {.key = 11, .clears = kB},
    {.key = 12, .clears = kZ | kG | kB, .action = CtrlL},
    {.key = 13, .clears = kB},
    {.key = 14, .action = LeaveEditBuffer},
    {.key = 15, .clears = kG},
    {.key = 18, .clears = kG},
    {.key = 19, .clears = kF | kB, .action = CtrlS},
    {.key = 20, .becomes = 9},
    {.key = 21, .clears = kG},
    {.key = 22, .clears = kB},
    {.key = 25, .action = LeaveEditBuffer},
    {.key = 26, .sets = kZ},
    {.key = '3', .action = Digit3},
    {.key = 'D', .action = LetterD},
    {.key = 'd', .action = LetterD},
    {.key = 'S', .action = LetterS},
    {.key = 's', .action = LetterS},
    {.key = 'F', .clears = kB},
    {.key = 'K', .clears = kB},
    {.key = 'L', .clears = kB},
    {.key = 'M', .clears = kB},
    {.key = 'R', .clears = kB},
    {.key = 'V', .clears = kB},
    {.key = 'f', .clears = kB},
    {.key = 'k', .clears = kB},
    {.key = 'l', .clears = kB},
    {.key = 'm', .clears = kB},
    {.key = 'r', .clears = kB},
    {.key = 'v', .clears = kB},
    {.key = kKeyHome, .becomes = 7, .second = 12},
    {.key = kKeyPageUp, .becomes = 15, .clears = kG},
    {.key = kKeyLeft, .becomes = 8, .cursor = true},
    {.key = kKeyRight, .becomes = 12, .cursor = true},
    {.key = kKeyEnd, .becomes = 7, .second = 18},
    {.key = kKeyDown, .becomes = 22, .cursor = true},
    {.key = kKeyPageDown, .becomes = 21, .clears = kG},
    {.key = kKeyInsert, .becomes = 5, .clears = kZ | kG | kF},
    {.key = kKeyDelete, .becomes = 18, .clears = kG},
};

KeyTranslation TranslateInsideEditBuffer(TerminalState& s) {
  KeyTranslation result;
  for (const EditKey& row : kEditKeys) {
    if (row.key != s.KeyCode) continue;
    // The action must see the flags as earlier keys left them: Ctrl-L tests SeenCtrlB, which its
    // own row then clears.
    if (row.action) row.action(s, result);
    for (uint8_t bit = kA; bit <= kZ; bit <<= 1) {
      if (row.clears & bit) HistoryFlag(s, bit) = 0;
      if (row.sets & bit) HistoryFlag(s, bit) = 1;
    }
    if (row.cursor) s.CursorKeyFlag = 1;
    if (row.second != 0) {
      s.SendCount = 2;
      s.SendBuffer[1] = row.second;
    }
    // The new code is not looked up again, so Page Up repeats the clears of row 15, and Home, sent
    // as 7 then 12, leaves SeenCtrlG alone.
    if (row.becomes != kSame) s.KeyCode = row.becomes;
    break;
  }
  return result;
}

}  // namespace

KeyTranslation TranslateKey(TerminalState& state) {
  KeyTranslation result;
  if (state.EditMode == kEditModeOff) {
    TranslateOutsideEditBuffer(state);
  } else {
    result = TranslateInsideEditBuffer(state);
  }
  // Cursor left also yields 8 inside the edit buffer; CursorKeyFlag keeps that 8 from turning into
  // 127 like a typed backspace.
  if (state.KeyCode == 8 && !state.CursorKeyFlag) state.KeyCode = 127;
  // Neither path handles cursor up, so it arrives here unchanged. Running after the filter lets
  // its 11 through in SPS mode, where a typed 11 is dropped.
  if (state.KeyCode == kKeyUp) {
    state.KeyCode = (state.BoardMode == kModeSps || state.BoardMode == kModeEditBuffer) ? 11 : 0;
  }
  return result;
}

}  // namespace vekmon
