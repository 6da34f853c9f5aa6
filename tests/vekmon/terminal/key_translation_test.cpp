/*
 * Checks which bytes a key sends, depending on the edit and board modes and on the keys before it.
 * A key goes in through KeyCode, and TranslateKey leaves the result in the same TerminalState,
 * from which the helpers collect the bytes. The state lives on from key to key, so a sequence can
 * test prefixes such as Ctrl+B followed by S.
 */
#include "vekmon/terminal/key_translation.h"

#include <gtest/gtest.h>

#include <vector>

#include "vekmon/core/key_codes.h"

namespace vekmon {
namespace {

// Runs a sequence of keys through the translation as the key step would, returning the bytes
// each one sends (empty for a dropped key) and whether it asked for the save/load prompt.
struct Sent {
  std::vector<uint8_t> bytes;
  bool menu;
  // Compares the bytes and the menu flag together, so a prompt case fails if either differs.
  bool operator==(const Sent&) const = default;
};

std::vector<Sent> Translate(TerminalState& s, const std::vector<int16_t>& keys) {
  std::vector<Sent> out;
  for (int16_t key : keys) {
    // Only these three fields are set afresh for each key; everything else in s carries over,
    // including what the translation remembers of earlier keys.
    s.SendCount = 1;
    s.CursorKeyFlag = 0;
    s.KeyCode = key;
    const KeyTranslation t = TranslateKey(s);
    Sent sent{{}, t.showTransferMenu};
    // A code outside 1 to 255 counts as dropped. The first byte comes from KeyCode and a second
    // one from SendBuffer[1], so Home in the edit buffer gives KeyCode 7 and SendBuffer[1] 12.
    if (s.KeyCode >= 1 && s.KeyCode <= 255) {
      sent.bytes.push_back(static_cast<uint8_t>(s.KeyCode));
      if (s.SendCount == 2) sent.bytes.push_back(s.SendBuffer[1]);
    }
    out.push_back(sent);
  }
  return out;
}

// Works on the caller's state, so a test can look at the modes after the key.
std::vector<uint8_t> Bytes(TerminalState& s, int16_t key) {
  return Translate(s, {key})[0].bytes;
}

TEST(KeyTranslation, OutsideTheEditBuffer) {
  struct Case {
    int16_t key;
    std::vector<uint8_t> sent;
  };
  // Backspace (8) goes out as 127, Ctrl+C (3) and Tab (9) are dropped, and codes from 128 up pass
  // unchanged while the negative one sends nothing.
  const Case cases[] = {
      {3, {}},          {9, {}},        {kKeyLeft, {}}, {kKeyRight, {}},  {kKeyDown, {}},
      {13, {13}},       {10, {10}},     {25, {25}},     {27, {27}},       {8, {127}},
      {'a', {'a'}},     {kKeyHome, {}}, {kKeyEnd, {}},  {kKeyPageUp, {}}, {kKeyInsert, {}},
      {kKeyDelete, {}}, {kKeyUp, {}},   {-127, {}},     {128, {128}},     {132, {132}},
  };
  for (const Case& c : cases) {
    TerminalState s;
    EXPECT_EQ(Bytes(s, c.key), c.sent) << c.key;
  }
}

TEST(KeyTranslation, UpSendsElevenOnlyAtSpsAndInTheEditBuffer) {
  for (int16_t mode : {kModeCommand, kModeCommandPlus, kModeGreater, kModeSps}) {
    TerminalState s;
    s.BoardMode = mode;
    EXPECT_EQ(Bytes(s, kKeyUp),
              mode == kModeSps ? std::vector<uint8_t>{11} : std::vector<uint8_t>{})
        << mode;
  }
  TerminalState s;
  s.EditMode = kEditModeOn;
  s.BoardMode = kModeEditBuffer;
  EXPECT_EQ(Bytes(s, kKeyUp), std::vector<uint8_t>{11});
}

TEST(KeyTranslation, InsideTheEditBufferTheCursorBlockBecomesControlCodes) {
  struct Case {
    int16_t key;
    std::vector<uint8_t> sent;
  };
  // Left sends 8 while a typed 8 still becomes 127, so the two stay distinct for the board. Tab's
  // code 9 is sent by Ctrl+T (20).
  const Case cases[] = {
      {kKeyHome, {7, 12}},  {kKeyEnd, {7, 18}}, {kKeyLeft, {8}},
      {kKeyRight, {12}},    {kKeyDown, {22}},   {kKeyPageUp, {15}},
      {kKeyPageDown, {21}}, {kKeyInsert, {5}},  {kKeyDelete, {18}},
      {8, {127}},           {20, {9}},          {23, {23}},
  };
  for (const Case& c : cases) {
    TerminalState s;
    s.EditMode = kEditModeOn;
    s.BoardMode = kModeEditBuffer;
    EXPECT_EQ(Bytes(s, c.key), c.sent) << c.key;
  }
}

TEST(KeyTranslation, SaveLoadPromptKeys) {
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    Sent last;
  };
  // Ctrl+L alone goes out as 19 and asks for the prompt; after Ctrl+Z or Ctrl+G it is sent as a
  // plain 12 without one. A key in between uses the prefix up, as F does after Ctrl+B and PgUp
  // after Ctrl+G. Right also sends 12 but must not open the prompt, so the test has to be on the
  // key pressed, not on the byte sent.
  const Case cases[] = {
      {"Ctrl+L alone", {12}, {{19}, true}},
      {"Ctrl+Z, Ctrl+L", {26, 12}, {{12}, false}},
      {"Ctrl+B, S", {2, 'S'}, {{'S'}, true}},
      {"Ctrl+B, s", {2, 's'}, {{'s'}, true}},
      {"Ctrl+B, F, S", {2, 'F', 'S'}, {{'S'}, false}},
      {"Ctrl+F, Ctrl+S", {6, 19}, {{19}, false}},
      {"Ctrl+S alone", {19}, {{19}, true}},
      {"Ctrl+G, Ctrl+L", {7, 12}, {{12}, false}},
      {"Ctrl+G, PgUp, Ctrl+L", {7, kKeyPageUp, 12}, {{19}, true}},
      {"Right is not Ctrl+L", {kKeyRight}, {{12}, false}},
  };
  for (const Case& c : cases) {
    TerminalState s;
    s.EditMode = kEditModeOn;
    // Only the last key's result is compared; the earlier keys just build up the prefix.
    EXPECT_EQ(Translate(s, c.keys).back(), c.last) << c.name;
  }
}

TEST(KeyTranslation, PrintStateFollowsCtrlDAndCtrlAThree) {
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    int16_t printState;
  };
  // The second key counts only straight after its prefix, and D works in either case. Ctrl+Z takes
  // away the prefix meaning of the Ctrl+A behind it, so the 3 leaves PrintState at 0.
  const Case cases[] = {
      {"Ctrl+D, D", {4, 'D'}, 2},
      {"Ctrl+D, d", {4, 'd'}, 2},
      {"D alone", {'D'}, 0},
      {"Ctrl+A, 3", {1, '3'}, 3},
      {"Ctrl+Z, Ctrl+A, 3", {26, 1, '3'}, 0},
  };
  for (const Case& c : cases) {
    TerminalState s;
    s.EditMode = kEditModeOn;
    Translate(s, c.keys);
    EXPECT_EQ(s.PrintState, c.printState) << c.name;
  }
}

TEST(KeyTranslation, CtrlNAndCtrlYLeaveTheEditBuffer) {
  for (int16_t key : {14, 25}) {
    TerminalState s;
    s.EditMode = kEditModeOn;
    EXPECT_EQ(Bytes(s, key), std::vector<uint8_t>{static_cast<uint8_t>(key)});
    // The key is still sent unchanged; leaving the edit buffer is a side effect on the state.
    EXPECT_EQ(s.EditMode, 0);
  }
}

}  // namespace
}  // namespace vekmon
