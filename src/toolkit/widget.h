// The protocol every widget kind speaks: message numbers, result codes, the key words the
// widgets and the dialog manager know, exit-key lists and the toolkit-wide colours. A widget is
// a plain record driven by its kind's procedure: (message, record[, argument]) -> result.
#pragma once

#include <cstdint>

#include "pc/bios/key_words.h"

namespace toolkit {

// Messages every kind answers (0, 1, 3, 15, 100) and the kind-specific ones.
constexpr int16_t MsgInit = 0;
constexpr int16_t MsgDraw = 1;
constexpr int16_t MsgDrawContents = 2;
constexpr int16_t MsgRun = 3;
constexpr int16_t MsgKey = 4;
constexpr int16_t MsgChar = 5;
constexpr int16_t MsgHome = 6;
constexpr int16_t MsgEnd = 7;
constexpr int16_t MsgRight = 8;
constexpr int16_t MsgLeft = 9;
constexpr int16_t MsgSetColumn = 10;
constexpr int16_t MsgOpenGap = 11;
constexpr int16_t MsgDeleteChar = 12;
constexpr int16_t MsgClearBuffer = 14;
constexpr int16_t MsgHitTest = 15;
constexpr int16_t MsgReset = 100;
constexpr int16_t MsgSetScrollChars = 104;

// What a run, a key or a move reports.
constexpr int16_t ResNone = 0;
constexpr int16_t ResExitKey = 1;
constexpr int16_t ResMouseAway = 2;
constexpr int16_t ResAtEnd = 3;
constexpr int16_t ResAtStart = 4;
constexpr int16_t ResKeyNotHandled = 5;
constexpr int16_t ResFull = 6;
constexpr int16_t ResBadPosition = 7;
constexpr int16_t ResChanged = 8;
constexpr int16_t ResClicked = 9;
constexpr int16_t ResHit = 15;
constexpr int16_t ResPicked = 16;
constexpr int16_t ResMarked = 17;
constexpr int16_t ResNothingToDelete = 18;
constexpr int16_t ResNoItems = -2;

// Key words, by the protocol's names for the PC's own. The cursor-pad keys also come with a
// low byte of 0xE0 (the grey keys).
constexpr uint16_t KeyEsc = pc::keys::kEsc;
constexpr uint16_t KeyBackspace = pc::keys::kBackspace;
constexpr uint16_t KeyTab = pc::keys::kTab;
constexpr uint16_t KeyShiftTab = pc::keys::kShiftTab;
constexpr uint16_t KeyEnter = pc::keys::kEnter;
constexpr uint16_t KeyPadEnter = pc::keys::kKeypadEnter;
constexpr uint16_t KeySpace = pc::keys::kSpace;
constexpr uint16_t KeyCtrlLeft = pc::keys::kCtrlLeft;
constexpr uint16_t KeyCtrlRight = pc::keys::kCtrlRight;
constexpr uint16_t KeyCtrlEnd = pc::keys::kCtrlEnd;
constexpr uint16_t KeyCtrlHome = pc::keys::kCtrlHome;
constexpr uint16_t KeyHome = pc::keys::kHome;
constexpr uint16_t KeyUp = pc::keys::kUp;
constexpr uint16_t KeyPgUp = pc::keys::kPageUp;
constexpr uint16_t KeyLeft = pc::keys::kLeft;
constexpr uint16_t KeyRight = pc::keys::kRight;
constexpr uint16_t KeyEnd = pc::keys::kEnd;
constexpr uint16_t KeyDown = pc::keys::kDown;
constexpr uint16_t KeyPgDn = pc::keys::kPageDown;
constexpr uint16_t KeyIns = pc::keys::kInsert;
constexpr uint16_t KeyDel = pc::keys::kDelete;

// The grey form of a cursor-pad key word.
constexpr uint16_t GreyKey(uint16_t key) {
  return static_cast<uint16_t>(key | 0xE0);
}
// Whether `key` is `plain` or its grey form.
constexpr bool IsKey(uint16_t key, uint16_t plain) {
  return key == plain || key == GreyKey(plain);
}

// An exit-key list: key words ended by 0.
using ExitKeyList = const uint16_t*;
inline constexpr uint16_t InputLineExitKeys[] = {KeyShiftTab, KeyTab,   KeyEsc,
                                                 KeyPadEnter, KeyEnter, 0};
inline constexpr uint16_t ListViewExitKeys[] = {KeyShiftTab, KeyTab, KeyPadEnter,
                                                KeyEnter,    KeyEsc, 0};
inline constexpr uint16_t ButtonExitKeys[] = {KeyEsc, KeyPadEnter, KeyEnter,
                                              KeyTab, KeyShiftTab, 0};

bool InExitKeys(ExitKeyList keys, uint16_t key);

// The colours every widget's MsgInit copies into its record.
struct WidgetColours {
  uint16_t normal = 0x07;
  uint16_t highlight = 0x70;
};

}  // namespace toolkit
