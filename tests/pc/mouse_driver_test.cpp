#include "pc/bios/mouse_driver.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace pc {
namespace {

Regs Int33(Machine& m, uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = function;
  r.cx = cx;
  r.dx = dx;
  m.Int86(0x33, r);
  return r;
}

// The program waits once (Idle), for a millisecond.
void WaitOnce(Machine& m) {
  m.scheduler().Schedule(m.Now() + kMillisecond, [] {});
  m.Idle();
}

TEST(MouseDriver, ResetReportsTwoButtonsAndHidesTheCursor) {
  TestMachine tm;
  const Regs r = Int33(tm.machine(), 0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  EXPECT_FALSE(tm->mouse().CursorVisible());
  EXPECT_EQ(tm->View().mouseRow, -1);
}

// The host switches the terminal's mouse reporting on only for a program that uses the mouse:
// one that has reset the driver. Other calls before the reset do not count, and the use lasts.
TEST(MouseDriver, TheFirstResetAsksForTheTerminalsMouse) {
  TestMachine tm;
  Machine& m = tm.machine();
  EXPECT_FALSE(m.View().mouseWanted);
  Int33(m, 3);
  Int33(m, 1);
  EXPECT_FALSE(m.View().mouseWanted);
  Int33(m, 0);
  EXPECT_TRUE(m.View().mouseWanted);
  Int33(m, 2);
  Int33(m, 0);
  EXPECT_TRUE(m.View().mouseWanted);
}

TEST(MouseDriver, HideAndShowAreCounted) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  Int33(m, 1);
  EXPECT_TRUE(m.mouse().CursorVisible());
  Int33(m, 2);
  Int33(m, 2);
  Int33(m, 1);
  EXPECT_FALSE(m.mouse().CursorVisible()) << "a nested hide needs its own show";
  Int33(m, 1);
  EXPECT_TRUE(m.mouse().CursorVisible());
  Int33(m, 1);
  Int33(m, 2);
  EXPECT_FALSE(m.mouse().CursorVisible()) << "show never counts above visible";
}

TEST(MouseDriver, PositionsAreCellsTimesEight) {
  TestMachine tm;
  Int33(tm.machine(), 0);
  tm.MousePress(kMouseLeft, 10, 5);
  tm.RunFor(kMillisecond);
  const Regs r = Int33(tm.machine(), 3);
  EXPECT_EQ(r.bx, kMouseLeft);
  EXPECT_EQ(r.cx, 80);
  EXPECT_EQ(r.dx, 40);
  Int33(tm.machine(), 4, 79 * 8, 24 * 8);
  Int33(tm.machine(), 1);
  EXPECT_EQ(tm->View().mouseCol, 79);
  EXPECT_EQ(tm->View().mouseRow, 24);
}

// A terminal hands over a click's press and release in one read (over ssh always): a program
// that only polls function 3 must still see the button down once, at the place of the press.
TEST(MouseDriver, AReleaseWaitsUntilAStateReadHasShownThePress) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  m.mouse().Report(10, 5, kMouseLeft);
  m.mouse().Report(12, 6, 0);
  m.mouse().Report(13, 6, 0);
  Regs r = Int33(m, 3);
  EXPECT_EQ(r.bx, kMouseLeft) << "the click did not vanish";
  EXPECT_EQ(r.cx, 80);
  EXPECT_EQ(r.dx, 40);
  r = Int33(m, 3);
  EXPECT_EQ(r.bx, 0) << "the release follows the read";
  EXPECT_EQ(r.cx, 104);
  EXPECT_EQ(r.dx, 48);
}

TEST(MouseDriver, APressThatWasReadReleasesAtOnce) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  m.mouse().Report(10, 5, kMouseLeft);
  EXPECT_EQ(Int33(m, 3).bx, kMouseLeft);
  m.mouse().Report(10, 5, 0);
  EXPECT_EQ(Int33(m, 3).bx, 0);
  // Both buttons pressed and let go in one read: one read shows both down.
  m.mouse().Report(10, 5, kMouseLeft | kMouseRight);
  m.mouse().Report(10, 5, kMouseRight);
  m.mouse().Report(10, 5, 0);
  EXPECT_EQ(Int33(m, 3).bx, kMouseLeft | kMouseRight);
  EXPECT_EQ(Int33(m, 3).bx, 0);
}

// A click whose press and release came in one terminal read: the routine gets the press, and
// the release once the program has waited, so the program has seen the button down.
TEST(MouseDriver, TheEventRoutineSeesTheReleaseOfAOneReadClickAfterTheProgramWaited) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  std::vector<uint16_t> masks;
  Regs r;
  r.ax = 0x0C;
  r.cx = kMouseLeftPressed | kMouseLeftReleased;
  r.code = [&](Regs& e) { masks.push_back(e.ax); };
  m.Int86(0x33, r);
  m.mouse().Report(3, 2, kMouseLeft);
  m.mouse().Report(3, 2, 0);
  m.PortIn(0x21);
  m.PortIn(0x21);
  EXPECT_EQ(masks, (std::vector<uint16_t>{kMouseLeftPressed}));
  WaitOnce(m);
  EXPECT_EQ(masks, (std::vector<uint16_t>{kMouseLeftPressed, kMouseLeftReleased}));
}

TEST(MouseDriver, EventRoutineRunsAtTheNextDeliveryPointWithMaskedEvents) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  struct Seen {
    uint16_t mask, buttons, x, y;
  };
  std::vector<Seen> seen;
  Regs r;
  r.ax = 0x0C;
  r.cx = kMouseLeftPressed | kMouseLeftReleased;
  r.code = [&](Regs& e) { seen.push_back({e.ax, e.bx, e.cx, e.dx}); };
  m.Int86(0x33, r);

  m.mouse().Report(3, 2, 0);           // a move: not in the mask
  m.mouse().Report(3, 2, kMouseLeft);  // press
  m.mouse().Report(4, 2, 0);           // move and release: only the release is reported
  EXPECT_TRUE(seen.empty()) << "the routine waits for a delivery point";
  m.PortIn(0x21);
  ASSERT_EQ(seen.size(), 1u) << "the release waits for the program to wait";
  WaitOnce(m);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].mask, kMouseLeftPressed);
  EXPECT_EQ(seen[0].buttons, kMouseLeft);
  EXPECT_EQ(seen[0].x, 24);
  EXPECT_EQ(seen[0].y, 16);
  EXPECT_EQ(seen[1].mask, kMouseLeftReleased);
  EXPECT_EQ(seen[1].x, 32);
}

TEST(MouseDriver, EventRoutineIsNeverNested) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  int depth = 0, maxDepth = 0, calls = 0;
  Regs r;
  r.ax = 0x0C;
  r.cx = 0x7F;
  r.code = [&](Regs&) {
    ++calls;
    maxDepth = std::max(maxDepth, ++depth);
    m.mouse().Report(calls, 0, 0);  // a new event while the routine runs
    m.PortIn(0x21);                 // a delivery point inside the routine
    --depth;
  };
  m.Int86(0x33, r);
  m.mouse().Report(1, 1, kMouseLeft);
  for (int i = 0; i < 5; ++i)
    m.PortIn(0x21);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GE(calls, 2);
}

TEST(MouseDriver, UnloadedDriverLeavesVector33Empty) {
  TestMachine tm;
  tm->mouse().SetInstalled(false);
  EXPECT_FALSE(tm->GetVector(0x33));
}

// What a program finds through DOS function 35h: the vector's address and the first byte there.
struct VectorLook {
  uint16_t segment, offset;
  uint8_t firstByte;
};

VectorLook LookAtVector33(Machine& m) {
  Regs r;
  r.ax = 0x3533;
  m.Int86(0x21, r);
  return {r.es, r.bx, m.PeekByte(r.es, r.bx)};
}

TEST(MouseDriver, Vector33ShowsTheDriverTheBiosIretOrNothing) {
  TestMachine tm;
  const VectorLook loaded = LookAtVector33(tm.machine());
  EXPECT_NE(loaded.segment | loaded.offset, 0);
  EXPECT_NE(loaded.firstByte, 0xCF);

  tm->mouse().SetInstalled(false);
  const VectorLook none = LookAtVector33(tm.machine());
  EXPECT_EQ(none.segment, 0);
  EXPECT_EQ(none.offset, 0);

  // An unused vector aimed at the BIOS's dummy handler, as some DOS versions leave 33h.
  tm->SetVectorAddress(0x33, 0xF000, 0xFF53);
  EXPECT_EQ(LookAtVector33(tm.machine()).firstByte, 0xCF);

  tm->mouse().SetInstalled(true);
  EXPECT_EQ(LookAtVector33(tm.machine()).segment, loaded.segment);
}

TEST(MouseDriver, SetVectorThroughDosKeepsTheAddressGiven) {
  TestMachine tm;
  Regs set;
  set.ax = 0x2533;
  set.ds = 0x1234;
  set.dx = 0x0056;
  set.code = [](Regs&) {};
  tm->Int86(0x21, set);
  const VectorLook look = LookAtVector33(tm.machine());
  EXPECT_EQ(look.segment, 0x1234);
  EXPECT_EQ(look.offset, 0x0056);
  EXPECT_TRUE(tm->GetVector(0x33));
}

// A terminal that reports only buttons moves the pointer with the press or the release: the
// routine sees the move on its own, then the button change where it happened.
TEST(MouseDriver, AButtonChangeAtANewCellReachesTheRoutineAfterItsMove) {
  TestMachine tm;
  Machine& m = tm.machine();
  Int33(m, 0);
  struct Seen {
    uint16_t mask, buttons, x;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  Regs r;
  r.ax = 0x0C;
  r.cx = 0x1F;
  r.code = [&](Regs& e) { seen.push_back({e.ax, e.bx, e.cx}); };
  m.Int86(0x33, r);
  m.mouse().Report(5, 1, kMouseLeft);
  WaitOnce(m);
  m.mouse().Report(7, 1, 0);
  WaitOnce(m);
  WaitOnce(m);
  EXPECT_EQ(seen, (std::vector<Seen>{{kMouseMoved, 0, 40},
                                     {kMouseLeftPressed, kMouseLeft, 40},
                                     {kMouseMoved, kMouseLeft, 56},
                                     {kMouseLeftReleased, 0, 56}}));
}

// A waiting program wakes each frame while a button is held on the host's mouse, and sleeps
// once it is up, also after a click no state read has shown yet.
TEST(MouseDriver, AWaitingProgramWakesEachFrameOnlyWhileAButtonIsHeld) {
  struct Case {
    const char* what;
    bool release;
    uint64_t minWakeUps, maxWakeUps;
  };
  const Case cases[] = {{"held", false, 590, 610}, {"clicked", true, 0, 3}};
  for (const Case& c : cases) {
    TestMachine tm;
    Machine& m = tm.machine();
    Int33(m, 0);
    m.mouse().Report(3, 2, kMouseLeft);
    if (c.release) m.mouse().Report(3, 2, 0);
    const Nanos end = tm.Now() + 10 * kSecond;
    m.scheduler().Schedule(end, [] {});
    const uint64_t before = m.wakeUps();
    while (tm.Now() < end)
      m.Idle();
    EXPECT_GE(m.wakeUps() - before, c.minWakeUps) << c.what;
    EXPECT_LE(m.wakeUps() - before, c.maxWakeUps) << c.what;
  }
}

}  // namespace
}  // namespace pc
