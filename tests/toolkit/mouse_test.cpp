/*
 * Exercises the mouse support along two paths: through the simulated machine, where a scheduled
 * press travels to the event routine that MouseInit installs, and by calling MouseEventHandler
 * directly with an event mask and pixel coordinates. Both end in the flags and cell positions of
 * the toolkit's mouse record, which the tests then read. The direct calls depend on state set up
 * beforehand: the BIOS tick count, which dates a left press, and the screen's column count, which
 * decides how many pixels make a cell. The remaining tests follow the exit-list entry that removes
 * the routine again.
 */
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/mouse_driver.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

void SetTicks(ToolkitFixture& f, uint16_t ticks) {
  // The 16-bit value is widened to a doubleword, so the high half of the BIOS count is zero.
  f.tm->memory().WriteDword(pc::bda::kSegment, pc::bda::kTickCount, ticks);
}

// A left press on cell (col, row) at BIOS tick `ticks`, as the driver reports it.
void LeftPressAt(ToolkitFixture& f, uint16_t ticks, int col, int row) {
  // The tick count has to be in place before the call, because the handler takes the time of the
  // press from it.
  SetTicks(f, ticks);
  // At 8 pixels to a cell, column 5 and row 3 go in as (40, 24). This matches an 80-column screen
  // only, so callers set that width first.
  MouseEventHandler(f.tk, 0x02, static_cast<uint16_t>(col * 8), static_cast<uint16_t>(row * 8));
}

TEST(MouseInit, WithoutADriverOrWithABareIretThereIsNoMouse) {
  for (bool bareIret : {false, true}) {
    ToolkitFixture f;
    f.tm->mouse().SetInstalled(false);
    int calls = 0;
    if (bareIret) f.tm->SetVectorAddress(0x33, pc::bda::kBiosIretSegment, pc::bda::kBiosIretOffset);
    f.tm->SetVector(0x33, [&calls](pc::Regs&) { ++calls; });
    EXPECT_EQ(MouseInit(f.tk, 1), 0) << bareIret;
    EXPECT_EQ(f.tk.mousePresent, 0);
    MouseShow(f.tk);
    MouseHide(f.tk);
    MouseMoveTo(f.tk, 3, 3);
    MouseShutdown(f.tk);
    EXPECT_EQ(calls, 0) << "no operation calls a driver that is not there";
    // Without a driver there is nothing to shut down, so no exit entry may be taken either.
    EXPECT_EQ(f.exits.size(), 0u);
  }
}

TEST(MouseInit, InstallsTheRoutineAndShowsThePointerWhenAsked) {
  ToolkitFixture f;
  // The flags start out set, so that a MouseInit that forgot to clear them would be noticed.
  f.tk.mouse.leftDown = 1;
  f.tk.mouse.doubleClick = 1;
  f.tk.mouse.lastPressTick = 1234;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  EXPECT_EQ(f.tk.mousePresent, 1);
  EXPECT_EQ(f.tk.mouse.leftDown, 0);
  EXPECT_EQ(f.tk.mouse.doubleClick, 0);
  EXPECT_EQ(f.tk.mouse.lastPressTick, 1234) << "the last press tick survives";
  EXPECT_TRUE(f.tm->mouse().CursorVisible());
  // A repeated call works on a driver already set up; with 0 it has to hide the pointer that the
  // first call turned on.
  ASSERT_EQ(MouseInit(f.tk, 0), 1);
  EXPECT_FALSE(f.tm->mouse().CursorVisible());

  f.tm.MousePress(pc::kMouseLeft, 12, 7, 10 * kMillisecond);
  // The press is due after 10 ms of the machine's time; the one-second limit makes the test fail
  // instead of hang if the event never comes.
  ASSERT_TRUE(f.tm.RunUntil([&] { return f.tk.mouse.leftDown == 1; }, pc::kSecond));
  EXPECT_EQ(f.tk.mouse.leftPressCol, 12);
  EXPECT_EQ(f.tk.mouse.leftPressRow, 7);
  EXPECT_EQ(f.tk.mouse.moveCol, 12);
  f.tm.MouseRelease(pc::kMouseLeft, 13, 7, 10 * kMillisecond);
  ASSERT_TRUE(f.tm.RunUntil([&] { return f.tk.mouse.leftUp == 1; }, pc::kSecond));
  EXPECT_EQ(f.tk.mouse.leftDown, 0);
  EXPECT_EQ(f.tk.mouse.leftReleaseCol, 13);
}

TEST(MouseInit, ShutdownAtExitResetsTheDriverOnce) {
  ToolkitFixture f;
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(MouseInit(f.tk, i % 2), 1);
  EXPECT_EQ(f.exits.size(), 1u) << "one exit entry however often the mouse is set up";
  f.tm.MousePress(pc::kMouseLeft, 2, 2, kMillisecond);
  ASSERT_TRUE(f.tm.RunUntil([&] { return f.tk.mouse.leftDown == 1; }, pc::kSecond));
  f.exits.Run();
  // The press before the reset left the flag at 1. It is cleared by hand so that only an event
  // routine still installed could set it again.
  f.tk.mouse.leftDown = 0;
  f.tm.MouseRelease(pc::kMouseLeft, 2, 2, kMillisecond);
  f.tm.MousePress(pc::kMouseLeft, 2, 2, 2 * kMillisecond);
  f.tm.RunFor(10 * kMillisecond);
  // Reading the port gives a pending interrupt its chance to be delivered before the flag is
  // checked.
  f.tm->PortIn(0x21);
  EXPECT_EQ(f.tk.mouse.leftDown, 0) << "the reset removed the event routine";
  EXPECT_EQ(f.tk.mouseShutdownId, -1);
}

TEST(MouseInit, AFullExitListLeavesTheDriverAlone) {
  ToolkitFixture f;
  // Register answers with a negative id once the list is full, so this loop uses up every free
  // slot.
  while (f.exits.Register([] {}) >= 0) {
  }
  // The driver is still reported as present, but without an exit entry nothing would undo the
  // routine at exit, so neither it nor the pointer is turned on.
  EXPECT_EQ(MouseInit(f.tk, 1), 1);
  EXPECT_FALSE(f.tm->mouse().CursorVisible()) << "no pointer";
  f.tm.MousePress(pc::kMouseLeft, 2, 2, kMillisecond);
  f.tm.RunFor(10 * kMillisecond);
  f.tm->PortIn(0x21);
  EXPECT_EQ(f.tk.mouse.leftDown, 0) << "no event routine";
}

TEST(Toolkit, GoingAwayTakesTheEventRoutineWithIt) {
  pc::TestMachine tm;
  dosrt::ExitList exits;
  {
    // The inner scope destroys the toolkit while the machine and the exit list live on. Its
    // destructor must take back the exit entry, the event routine and the pointer.
    Toolkit tk(tm.machine(), exits);
    ASSERT_EQ(MouseInit(tk, 1), 1);
  }
  EXPECT_EQ(exits.size(), 0u);
  tm.MousePress(pc::kMouseLeft, 2, 2, kMillisecond);
  tm.RunFor(10 * kMillisecond);
  tm->PortIn(0x21);  // a delivery point: nothing may call the gone toolkit
  EXPECT_FALSE(tm->mouse().CursorVisible());
}

struct ClickCase {
  const char* name;
  uint16_t firstTick;
  int firstCol;
  uint16_t secondTick;
  int secondCol;
  uint16_t doubleClick;
};

// A double click needs the same cell and a distance of 1 to 18 ticks, counted modulo 65536. From
// 65530 to 5 is 11 ticks and counts; from 65530 to 14 is 20 and does not; from 500 to 30 is 65066,
// also too far.
TEST(MouseEventHandler, DoubleClickArithmetic) {
  const ClickCase cases[] = {
      {"10 ticks apart", 100, 5, 110, 5, 1},
      {"18 ticks apart", 100, 5, 118, 5, 1},
      {"19 ticks apart", 100, 5, 119, 5, 0},
      {"another cell", 100, 5, 105, 6, 0},
      {"the same tick", 100, 5, 100, 5, 0},
      {"the same low tick", 7, 5, 7, 5, 0},
      {"across the wrap", 65530, 5, 5, 5, 1},
      {"across the wrap, too late", 65530, 5, 14, 5, 0},
      {"a lower count above 18", 500, 5, 30, 5, 0},
  };
  for (const ClickCase& c : cases) {
    ToolkitFixture f;
    f.tk.screen.columns = 80;
    LeftPressAt(f, c.firstTick, c.firstCol, 3);
    EXPECT_EQ(f.tk.mouse.lastPressTick, c.firstTick);
    LeftPressAt(f, c.secondTick, c.secondCol, 3);
    EXPECT_EQ(f.tk.mouse.doubleClick, c.doubleClick) << c.name;
    // The second press becomes the new reference whether or not it completed a double click.
    EXPECT_EQ(f.tk.mouse.lastPressTick, c.secondTick);
    EXPECT_EQ(f.tk.mouse.leftPressCol, c.secondCol);
  }
}

TEST(MouseEventHandler, MovementClearsADoubleClickUnlessThePressComesWithIt) {
  ToolkitFixture f;
  f.tk.screen.columns = 80;
  LeftPressAt(f, 100, 5, 3);
  SetTicks(f, 104);
  // Tick 104 is 4 after the first press on the same cell, so the double click stands although the
  // movement bit is set too.
  MouseEventHandler(f.tk, 0x03, 5 * 8, 3 * 8);  // movement and press in one event
  EXPECT_EQ(f.tk.mouse.doubleClick, 1);
  EXPECT_EQ(f.tk.mouse.moved, 1);
  MouseEventHandler(f.tk, 0x01, 6 * 8, 3 * 8);
  EXPECT_EQ(f.tk.mouse.doubleClick, 0);
  MouseEventHandler(f.tk, 0x04, 6 * 8, 3 * 8);
  EXPECT_EQ(f.tk.mouse.moved, 0) << "an event without movement";
  EXPECT_EQ(f.tk.mouse.leftUp, 1);
}

TEST(MouseEventHandler, RightButtonWordsAndPixelsToCells) {
  ToolkitFixture f;
  f.tk.screen.columns = 80;
  // Pixels divide by 8 and round down: 100 gives column 12 and 61 gives row 7.
  MouseEventHandler(f.tk, 0x08, 100, 61);
  EXPECT_EQ(f.tk.mouse.rightDown, 1);
  EXPECT_EQ(f.tk.mouse.rightPressCol, 12);
  EXPECT_EQ(f.tk.mouse.rightPressRow, 7);
  MouseEventHandler(f.tk, 0x10, 8, 0);
  EXPECT_EQ(f.tk.mouse.rightDown, 0);
  EXPECT_EQ(f.tk.mouse.rightUp, 1);
  EXPECT_EQ(f.tk.mouse.rightReleaseCol, 1);
}

TEST(Mouse, FortyColumnsUseSixteenPixelsACell) {
  ToolkitFixture f;
  // The mode is set before MouseInit, so the mouse code works with 40 columns.
  f.tm->video().SetMode(1);
  ASSERT_EQ(MouseInit(f.tk, 0), 1);
  // Only the column scale changes with the width: 100 / 16 is 6, while 24 / 8 is still 3.
  // MouseMoveTo reverses this, sending column 6 to x = 96.
  MouseEventHandler(f.tk, 0x01, 100, 24);
  EXPECT_EQ(f.tk.mouse.moveCol, 6);
  EXPECT_EQ(f.tk.mouse.moveRow, 3);
  MouseMoveTo(f.tk, 6, 3);
  EXPECT_EQ(f.tm->mouse().x(), 96);
  EXPECT_EQ(f.tm->mouse().y(), 24);
}

TEST(Mouse, EightyColumnsUseEightPixelsACell) {
  ToolkitFixture f;
  ASSERT_EQ(MouseInit(f.tk, 0), 1);
  MouseMoveTo(f.tk, 6, 3);
  EXPECT_EQ(f.tm->mouse().x(), 48);
  EXPECT_EQ(f.tm->mouse().y(), 24);
}

}  // namespace
}  // namespace toolkit
