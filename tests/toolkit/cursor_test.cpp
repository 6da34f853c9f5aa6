#include "toolkit/cursor.h"

#include <gtest/gtest.h>

#include "toolkit/cursor_stack.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

TEST(Cursor, NamedShapesFollowTheVideoSegment) {
  struct Case {
    uint8_t mode;
    uint16_t underline, block;
  };
  for (const Case& c :
       {Case{3, 0x0607, 0x0107}, Case{1, 0x0607, 0x0107}, Case{7, 0x0B0C, 0x010C}}) {
    ToolkitFixture f;
    f.tm->video().SetMode(c.mode);
    CursorUnderline(f.tk);
    EXPECT_EQ(f.tm->video().CursorShape(), c.underline) << int(c.mode);
    CursorBlock(f.tk);
    EXPECT_EQ(f.tm->video().CursorShape(), c.block) << int(c.mode);
    CursorOff(f.tk);
    // Bit 5 of the start line byte hides the cursor.
    EXPECT_EQ(f.tm->video().CursorShape(), 0x2000);
    CursorUnderline(f.tk);  // visible again, in the adapter's underline
    EXPECT_EQ(f.tm->video().CursorShape(), c.underline);
  }
}

TEST(Cursor, PositionCallsDetectFirstAndUseTheActivePage) {
  ToolkitFixture f;
  pc::Regs page;
  // INT 10h function 05h makes page 1 active before the toolkit has looked at the screen.
  page.ax = 0x0501;
  f.tm->Int86(0x10, page);
  SetCursorPos(f.tk, 9, 17);
  EXPECT_EQ(f.tk.screen.page, 1);
  EXPECT_EQ(f.tm->video().CursorRow(1), 9);
  EXPECT_EQ(f.tm->video().CursorCol(1), 17);
  EXPECT_EQ(f.tm->video().CursorRow(0), 0);
  EXPECT_EQ(GetCursorRow(f.tk), 9);
  EXPECT_EQ(GetCursorCol(f.tk), 17);
}

TEST(Cursor, ReadsDetectButShapeCallsDoNot) {
  ToolkitFixture f;
  GetCursorShape(f.tk);
  SetCursorShape(f.tk, 0x0507);
  CursorOff(f.tk);
  EXPECT_EQ(f.tk.screen.segment, 0) << "shape calls need no screen record";
  GetCursorCol(f.tk);
  EXPECT_NE(f.tk.screen.segment, 0);
}

TEST(Cursor, ShapeBeforeDetectionReadsPageZero) {
  ToolkitFixture f;
  pc::Regs page;
  page.ax = 0x0501;
  f.tm->Int86(0x10, page);
  f.tm->video().SetCursor(0, 4, 4);
  f.tm->video().SetCursor(1, 8, 8);
  pc::Regs shape;
  // Function 01h sets the shape through the BIOS, without a toolkit call that could detect the
  // screen.
  shape.ax = 0x0100;
  shape.cx = 0x0304;
  f.tm->Int86(0x10, shape);
  EXPECT_EQ(GetCursorShape(f.tk), 0x0304);
  EXPECT_EQ(f.tk.screen.page, 0);
}

TEST(CursorStack, PopRestoresShapeAndPosition) {
  ToolkitFixture f;
  SetCursorPos(f.tk, 3, 40);
  CursorBlock(f.tk);
  ASSERT_EQ(PushCursor(f.tk), 0);
  SetCursorPos(f.tk, 20, 1);
  CursorOff(f.tk);
  ASSERT_EQ(PopCursor(f.tk), 0);
  EXPECT_EQ(f.tm->video().CursorShape(), 0x0107);
  EXPECT_EQ(f.tm->video().CursorRow(0), 3);
  EXPECT_EQ(f.tm->video().CursorCol(0), 40);
  EXPECT_EQ(PopCursor(f.tk), -1) << "empty stack";
}

TEST(CursorStack, AFullStackRefusesAndTheMatchingPopRestoresAnOlderEntry) {
  ToolkitFixture f;
  for (int i = 0; i < 64; ++i) {
    SetCursorPos(f.tk, static_cast<int16_t>(i % 25), 0);
    ASSERT_EQ(PushCursor(f.tk), 0) << i;
  }
  SetCursorPos(f.tk, 24, 70);
  EXPECT_EQ(PushCursor(f.tk), -1);
  EXPECT_EQ(f.tk.cursors.count, 64);
  ASSERT_EQ(PopCursor(f.tk), 0);
  // The last accepted push was i = 63, at row 63 % 25 = 13; the refused one at row 24, column 70
  // left no entry.
  EXPECT_EQ(f.tm->video().CursorRow(0), 63 % 25);
  EXPECT_EQ(f.tm->video().CursorCol(0), 0);
}

}  // namespace
}  // namespace toolkit
