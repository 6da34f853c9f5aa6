#include "vekmon/terminal/key_translation.h"

#include "vekmon/core/key_codes.h"

namespace vekmon {

namespace {

void TranslateOutsideEditBuffer(TerminalState& s) {
  const int16_t c = s.KeyCode;
  const bool dropped = (c >= 1 && c <= 7) || c == 9 || c == 11 || c == 12 || (c >= 14 && c <= 24) ||
                       c == 26 || c == kKeyLeft || c == kKeyRight || c == kKeyDown;
  if (dropped) s.KeyCode = 0;
}

bool IsEditorCommandLetter(int16_t c) {
  switch (c) {
    case 'F':
    case 'K':
    case 'L':
    case 'M':
    case 'R':
    case 'V':
    case 'f':
    case 'k':
    case 'l':
    case 'm':
    case 'r':
    case 'v':
      return true;
    default:
      return false;
  }
}

KeyTranslation TranslateInsideEditBuffer(TerminalState& s) {
  KeyTranslation result;
  int16_t& c = s.KeyCode;
  switch (c) {
    case 1:
      if (s.SeenCtrlZ == 0 && s.SeenCtrlG == 0) s.SeenCtrlA = 1;
      s.SeenCtrlZ = 0;
      s.SeenCtrlG = 0;
      break;
    case 2:
      s.SeenCtrlB = 1;
      break;
    case 4:
      s.PrintState = kPrintArmed;
      break;
    case 5:
      s.SeenCtrlZ = s.SeenCtrlG = s.SeenCtrlF = 0;
      break;
    case 6:
      s.SeenCtrlF = !s.SeenCtrlF;
      s.SeenCtrlB = 0;
      break;
    case 7:
      s.SeenCtrlG = 1;
      break;
    case 11:
      s.SeenCtrlB = 0;
      break;
    case 12:
      if (s.SeenCtrlZ || s.SeenCtrlB || s.SeenCtrlG) {
        s.MenuState = kMenuNone;
      } else {
        c = 19;
        result.showTransferMenu = true;
      }
      s.SeenCtrlZ = s.SeenCtrlG = s.SeenCtrlB = 0;
      break;
    case 13:
      s.SeenCtrlB = 0;
      break;
    case 14:
      s.EditMode = kEditModeOff;
      break;
    case 15:
    case 18:
    case 21:
      s.SeenCtrlG = 0;
      break;
    case 19:
      if (s.SeenCtrlF) {
        s.MenuState = kMenuNone;
      } else {
        result.showTransferMenu = true;
      }
      s.SeenCtrlF = 0;
      s.SeenCtrlB = 0;
      break;
    case 20:
      c = 9;
      break;
    case 22:
      s.SeenCtrlB = 0;
      break;
    case 25:
      s.EditMode = kEditModeOff;
      break;
    case 26:
      s.SeenCtrlZ = 1;
      break;
    case '3':
      if (s.SeenCtrlA) s.PrintState = kPrintEveryLine;
      break;
    case 'D':
    case 'd':
      if (s.PrintState != kPrintOff) s.PrintState = kPrintListing;
      break;
    case 'S':
    case 's':
      if (s.SeenCtrlB) result.showTransferMenu = true;
      break;
    case kKeyHome:
      s.SendCount = 2;
      s.SendBuffer[1] = 12;
      c = 7;
      break;
    case kKeyPageUp:
      s.SeenCtrlG = 0;
      c = 15;
      break;
    case kKeyLeft:
      s.CursorKeyFlag = 1;
      c = 8;
      break;
    case kKeyRight:
      s.CursorKeyFlag = 1;
      c = 12;
      break;
    case kKeyEnd:
      s.SendCount = 2;
      s.SendBuffer[1] = 18;
      c = 7;
      break;
    case kKeyDown:
      s.CursorKeyFlag = 1;
      c = 22;
      break;
    case kKeyPageDown:
      s.SeenCtrlG = 0;
      c = 21;
      break;
    case kKeyInsert:
      s.SeenCtrlZ = s.SeenCtrlG = s.SeenCtrlF = 0;
      c = 5;
      break;
    case kKeyDelete:
      s.SeenCtrlG = 0;
      c = 18;
      break;
    default:
      if (IsEditorCommandLetter(c)) s.SeenCtrlB = 0;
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
  if (state.KeyCode == 8 && !state.CursorKeyFlag) state.KeyCode = 127;
  if (state.KeyCode == kKeyUp) {
    state.KeyCode = (state.BoardMode == kModeSps || state.BoardMode == kModeEditBuffer) ? 11 : 0;
  }
  return result;
}

}  // namespace vekmon
