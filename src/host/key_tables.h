// The terminal's key sequences against PC key words: the final byte of a CSI or SS3 sequence,
// the number of a CSI ~ sequence, the functional codes of CSI u, and the characters that
// Ctrl, Shift and Alt change. Only the key decoder reads these tables.
#pragma once

#include <array>
#include <cstdint>

#include "pc/bios/key_words.h"

namespace host::key_tables {

// A key's word plain, with Shift, with Ctrl and with Alt. Alt wins over Ctrl and Ctrl over
// Shift, as in the BIOS. A plain word of 0 marks a sequence that is no key on the PC.
struct KeyWords {
  uint16_t plain, shift, ctrl, alt;
};

constexpr KeyWords kNoKey = {0, 0, 0, 0};
constexpr KeyWords Same(uint16_t word) {
  return {word, word, word, word};
}
constexpr KeyWords FKey(int n) {
  return {pc::keys::F(n), pc::keys::ShiftF(n), pc::keys::CtrlF(n), pc::keys::AltF(n)};
}
// rxvt and the Linux console send Shift+F3..F10 as keys of their own (F13..F20).
constexpr KeyWords ShiftedFKey(int n) {
  return {pc::keys::ShiftF(n), pc::keys::ShiftF(n), pc::keys::CtrlF(n), pc::keys::AltF(n)};
}

namespace pk = pc::keys;
constexpr KeyWords kUp = {pk::kUp, pk::kUp, pk::kCtrlUp, pk::kAltUp};
constexpr KeyWords kDown = {pk::kDown, pk::kDown, pk::kCtrlDown, pk::kAltDown};
constexpr KeyWords kRight = {pk::kRight, pk::kRight, pk::kCtrlRight, pk::kAltRight};
constexpr KeyWords kLeft = {pk::kLeft, pk::kLeft, pk::kCtrlLeft, pk::kAltLeft};
constexpr KeyWords kHome = {pk::kHome, pk::kHome, pk::kCtrlHome, pk::kAltHome};
constexpr KeyWords kEnd = {pk::kEnd, pk::kEnd, pk::kCtrlEnd, pk::kAltEnd};
constexpr KeyWords kPageUp = {pk::kPageUp, pk::kPageUp, pk::kCtrlPageUp, pk::kAltPageUp};
constexpr KeyWords kPageDown = {pk::kPageDown, pk::kPageDown, pk::kCtrlPageDown, pk::kAltPageDown};
constexpr KeyWords kInsert = {pk::kInsert, pk::kInsert, pk::kCtrlInsert, pk::kAltInsert};
constexpr KeyWords kDelete = {pk::kDelete, pk::kDelete, pk::kCtrlDelete, pk::kAltDelete};
constexpr KeyWords kKeypadEnter = {pk::kKeypadEnter, pk::kKeypadEnter, 0xE00A, 0xA600};
constexpr KeyWords kEnter = {pk::kEnter, pk::kEnter, 0x1C0A, 0x1C00};
constexpr KeyWords kTab = {pk::kTab, pk::kShiftTab, 0x9400, 0xA500};
constexpr KeyWords kBackspace = {pk::kBackspace, pk::kBackspace, 0x0E7F, 0x0E00};
constexpr KeyWords kEscape = {pk::kEsc, pk::kEsc, pk::kEsc, 0x0100};
// The keypad's digits and operators with Num Lock on.
constexpr KeyWords Keypad(uint8_t scan, char ch) {
  return Same(static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(ch)));
}

template <typename Code>
struct Entry {
  Code code;
  KeyWords words;
};

// CSI [1;mod] letter: xterm's cursor keys and F1..F4, rxvt's shifted arrows (a..d).
constexpr std::array<Entry<char>, 16> kCsiFinals = {{
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', FKey(1)},
    {'Q', FKey(2)},
    {'R', FKey(3)},
    {'S', FKey(4)},
    {'Z', Same(pk::kShiftTab)},
    {'a', kUp},
    {'b', kDown},
    {'c', kRight},
    {'d', kLeft},
    {'E', kNoKey},  // keypad 5
}};

// SS3 [mod] letter: application cursor keys, F1..F4, keypad Enter, rxvt's Ctrl+arrows
// (a..d) and the application keypad.
constexpr std::array<Entry<char>, 33> kSs3Finals = {{
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', FKey(1)},
    {'Q', FKey(2)},
    {'R', FKey(3)},
    {'S', FKey(4)},
    {'M', kKeypadEnter},
    {'E', kNoKey},  // keypad 5 without Num Lock gives no key on the PC
    {'a', {pk::kCtrlUp, pk::kCtrlUp, pk::kCtrlUp, pk::kAltUp}},
    {'b', {pk::kCtrlDown, pk::kCtrlDown, pk::kCtrlDown, pk::kAltDown}},
    {'c', {pk::kCtrlRight, pk::kCtrlRight, pk::kCtrlRight, pk::kAltRight}},
    {'d', {pk::kCtrlLeft, pk::kCtrlLeft, pk::kCtrlLeft, pk::kAltLeft}},
    {'p', Keypad(0x52, '0')},
    {'q', Keypad(0x4F, '1')},
    {'r', Keypad(0x50, '2')},
    {'s', Keypad(0x51, '3')},
    {'t', Keypad(0x4B, '4')},
    {'u', Keypad(0x4C, '5')},
    {'v', Keypad(0x4D, '6')},
    {'w', Keypad(0x47, '7')},
    {'x', Keypad(0x48, '8')},
    {'y', Keypad(0x49, '9')},
    {'n', Keypad(0x53, '.')},
    {'j', Keypad(0x37, '*')},
    {'k', Keypad(0x4E, '+')},
    {'l', Keypad(0x33, ',')},
    {'m', Keypad(0x4A, '-')},
    {'o', Keypad(0xE0, '/')},
    {'X', Keypad(0x0D, '=')},
}};

// CSI n[;mod] ~ (and rxvt's $ ^ @ finals): the editing pad and the function keys. 1 and 4 are
// Home and End on the Linux console and in screen and tmux, 7 and 8 in rxvt.
constexpr std::array<Entry<int>, 30> kTildeKeys = {{
    {1, kHome},           {2, kInsert},         {3, kDelete},         {4, kEnd},
    {5, kPageUp},         {6, kPageDown},       {7, kHome},           {8, kEnd},
    {11, FKey(1)},        {12, FKey(2)},        {13, FKey(3)},        {14, FKey(4)},
    {15, FKey(5)},        {17, FKey(6)},        {18, FKey(7)},        {19, FKey(8)},
    {20, FKey(9)},        {21, FKey(10)},       {23, FKey(11)},       {24, FKey(12)},
    {25, ShiftedFKey(3)}, {26, ShiftedFKey(4)}, {28, ShiftedFKey(5)}, {29, ShiftedFKey(6)},
    {31, ShiftedFKey(7)}, {32, ShiftedFKey(8)}, {33, ShiftedFKey(9)}, {34, ShiftedFKey(10)},
    {200, kNoKey},        {201, kNoKey},  // the brackets of a paste
}};

// CSI code[;mod] u for the keys that have no character: the keypad and its cursor keys.
constexpr std::array<Entry<int>, 29> kFunctionalCodes = {{
    {57399, Keypad(0x52, '0')},
    {57400, Keypad(0x4F, '1')},
    {57401, Keypad(0x50, '2')},
    {57402, Keypad(0x51, '3')},
    {57403, Keypad(0x4B, '4')},
    {57404, Keypad(0x4C, '5')},
    {57405, Keypad(0x4D, '6')},
    {57406, Keypad(0x47, '7')},
    {57407, Keypad(0x48, '8')},
    {57408, Keypad(0x49, '9')},
    {57409, Keypad(0x53, '.')},
    {57410, Keypad(0xE0, '/')},
    {57411, Keypad(0x37, '*')},
    {57412, Keypad(0x4A, '-')},
    {57413, Keypad(0x4E, '+')},
    {57414, kKeypadEnter},
    {57415, Keypad(0x0D, '=')},
    {57416, Keypad(0x33, ',')},
    {57417, kLeft},
    {57418, kRight},
    {57419, kUp},
    {57420, kDown},
    {57421, kPageUp},
    {57422, kPageDown},
    {57423, kHome},
    {57424, kEnd},
    {57425, kInsert},
    {57426, kDelete},
    {57427, kNoKey},  // keypad 5
}};

// Control characters that are keys of their own, by the code CSI u and modifyOtherKeys send.
constexpr std::array<Entry<int>, 5> kControlCodes = {{
    {0x08, kBackspace},
    {0x09, kTab},
    {0x0D, kEnter},
    {0x1B, kEscape},
    {0x7F, kBackspace},
}};

// Ctrl with a punctuation or digit key, where the PC gives a control character.
constexpr std::array<Entry<char>, 12> kCtrlPunctuation = {{
    {'2', Same(0x0300)},
    {'@', Same(0x0300)},
    {'6', Same(0x071E)},
    {'^', Same(0x071E)},
    {'-', Same(0x0C1F)},
    {'_', Same(0x0C1F)},
    {'[', Same(0x1A1B)},
    {'{', Same(0x1A1B)},
    {'\\', Same(0x2B1C)},
    {'|', Same(0x2B1C)},
    {']', Same(0x1B1D)},
    {'}', Same(0x1B1D)},
}};

// The US layout's unshifted keys and what Shift makes of them.
constexpr char kUnshifted[] = "`1234567890-=[]\\;',./";
constexpr char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";

template <typename Code, size_t N>
constexpr const KeyWords* Find(const std::array<Entry<Code>, N>& table, Code code) {
  for (const Entry<Code>& entry : table) {
    if (entry.code == code) return &entry.words;
  }
  return nullptr;
}

}  // namespace host::key_tables
