/*
 * Checks ButtonProc message by message: defaults after init, the cells it draws, the result of a
 * run, and hit tests. Cells are 16-bit words with the attribute in the high byte and the character
 * in the low one, so 0x70C9 is character 0xC9 in attribute 0x70. Keys and presses are queued on
 * the simulated machine before RunProgram starts the button, since MsgRun waits for them.
 */
#include "toolkit/button.h"

#include <gtest/gtest.h>

#include "pc/bios/mouse_driver.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

// Sends MsgInit first because it writes defaults into the record, then sets a box of rows 10 to 12
// and columns 20 to 29 around LOAD, whose letters take columns 22 to 25 of row 11.
Button FramedButton(ToolkitFixture& f) {
  Button b;
  ButtonProc(f.tk, MsgInit, b);
  b.top = 10;
  b.left = 20;
  b.bottom = 12;
  b.right = 29;
  b.textRow = 11;
  b.textCol = 22;
  b.text = "LOAD";
  b.framed = 1;
  return b;
}

TEST(Button, InitTakesTheWidgetColoursAndTheDefaultExitKeys) {
  ToolkitFixture f;
  f.tk.colours = {0x1F, 0x4E};
  Button b;
  b.lastKey = 99;
  ButtonProc(f.tk, MsgInit, b);
  EXPECT_EQ(b.attr, 0x1F);
  EXPECT_EQ(b.focusAttr, 0x4E);
  EXPECT_EQ(b.lastKey, 0);
  EXPECT_EQ(b.exitKeys, ButtonExitKeys);
  b.exitKeys = nullptr;
  b.focused = 1;
  ButtonProc(f.tk, MsgReset, b);
  EXPECT_EQ(b.exitKeys, ButtonExitKeys);
  EXPECT_EQ(b.focused, 0);
}

TEST(Button, FramedDrawsDoubleWhenFocusedAndSingleWhenNot) {
  for (int16_t focused : {0, 1}) {
    ToolkitFixture f;
    Button b = FramedButton(f);
    b.focused = focused;
    ButtonProc(f.tk, MsgDraw, b);
    const uint16_t attr = focused ? 0x7000 : 0x0700;
    // Top left corner, bottom right corner, left side and top edge, in double-line codes when
    // focused and single-line codes when not.
    EXPECT_EQ(f.CellAt(10, 20), attr | (focused ? 0xC9 : 0xDA));
    EXPECT_EQ(f.CellAt(12, 29), attr | (focused ? 0xBC : 0xD9));
    EXPECT_EQ(f.CellAt(11, 20), attr | (focused ? 0xBA : 0xB3));
    EXPECT_EQ(f.CellAt(10, 25), attr | (focused ? 0xCD : 0xC4));
    EXPECT_EQ(f.Text(11, 22, 4), "LOAD");
    EXPECT_EQ(f.CellAt(11, 22), attr | 'L');
    EXPECT_EQ(f.CellAt(11, 21), 0x0720) << "the rest of the box stays";
  }
}

TEST(Button, UnframedOnlyRecoloursItsText) {
  ToolkitFixture f;
  f.Scribble();
  const std::vector<uint16_t> before = f.Screen();
  Button b = FramedButton(f);
  b.framed = 0;
  b.focused = 1;
  ButtonProc(f.tk, MsgDraw, b);
  std::vector<uint16_t> expected = before;
  for (int i = 0; i < 4; ++i)
    expected[11 * 80 + 22 + i] = static_cast<uint16_t>(0x7000 | "LOAD"[i]);
  EXPECT_EQ(f.Screen(), expected);
}

TEST(Button, RunEndsOnAnExitKeyOrAnyOtherKey) {
  struct Case {
    uint16_t key;
    int16_t result;
  };
  for (const Case& c :
       {Case{KeyEnter, ResExitKey}, Case{KeyPadEnter, ResExitKey}, Case{KeyShiftTab, ResExitKey},
        Case{0x1E61, ResKeyNotHandled}, Case{KeyDown, ResKeyNotHandled}}) {
    ToolkitFixture f;
    Button b = FramedButton(f);
    f.tm.TypeKeys({c.key}, 10 * kMillisecond);
    int16_t result = -1;
    f.tm.RunProgram([&] { result = ButtonProc(f.tk, MsgRun, b); }, pc::kSecond);
    EXPECT_EQ(result, c.result) << std::hex << c.key;
    EXPECT_EQ(static_cast<uint16_t>(b.lastKey), c.key);
    EXPECT_EQ(b.focused, 1) << "the run leaves the button focused";
    EXPECT_EQ(f.CellAt(10, 20), 0x70C9) << "drawn focused";
    EXPECT_EQ(f.tm->video().CursorRow(0), 11);
    // The text starts at column 22, so the cursor stands on the third letter of LOAD.
    EXPECT_EQ(f.tm->video().CursorCol(0), 24);
  }
}

TEST(Button, APressInsideTheBoxClicksAndOutsideGoesAway) {
  // An unframed one-row button: its box is its text's cells.
  struct Case {
    int col, row;
    int16_t result;
  };
  for (const Case& c : {Case{40, 5, ResClicked}, Case{45, 5, ResClicked}, Case{39, 5, ResMouseAway},
                        Case{46, 5, ResMouseAway}, Case{42, 6, ResMouseAway}}) {
    ToolkitFixture f;
    ASSERT_EQ(MouseInit(f.tk, 1), 1);
    Button b;
    ButtonProc(f.tk, MsgInit, b);
    b.top = b.bottom = b.textRow = 5;
    b.left = b.textCol = 40;
    b.right = 45;
    b.text = "CANCEL";
    // CANCEL fills columns 40 to 45: both ends count as inside, while 39, 46 and row 6 are
    // outside.
    f.tm.MousePress(pc::kMouseLeft, c.col, c.row, 10 * kMillisecond);
    int16_t result = -1;
    f.tm.RunProgram([&] { result = ButtonProc(f.tk, MsgRun, b); }, pc::kSecond);
    EXPECT_EQ(result, c.result) << c.col << "," << c.row;
    // No release was queued, so the press is still down and the hit test must agree with the run.
    EXPECT_EQ(ButtonProc(f.tk, MsgHitTest, b), c.result == ResClicked ? ResHit : ResMouseAway);
  }
}

TEST(Button, HitTestNeedsTheButtonDown) {
  ToolkitFixture f;
  Button b = FramedButton(f);
  // A press position inside the box is not enough: with leftDown still 0 the answer is
  // ResMouseAway.
  f.tk.mouse.leftPressRow = 11;
  f.tk.mouse.leftPressCol = 25;
  EXPECT_EQ(ButtonProc(f.tk, MsgHitTest, b), ResMouseAway);
  f.tk.mouse.leftDown = 1;
  EXPECT_EQ(ButtonProc(f.tk, MsgHitTest, b), ResHit);
  EXPECT_EQ(ButtonProc(f.tk, 42, b), 0) << "an unknown message does nothing";
}

}  // namespace
}  // namespace toolkit
