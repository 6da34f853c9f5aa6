// HitButton against the last mouse state and LastKey.
#include <gtest/gtest.h>

#include "xfer/mouse_keys.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

// The HEX button: cells 44-51 of row 23, hot key 'H'.
TEST(HitButton, TheLeftButtonAloneInsideTheCellsOrTheHotKey) {
  struct Case {
    uint16_t bx, cx, dx;
    uint8_t lastKey;
    bool hit;
  };
  const Case cases[] = {
      {1, 44 * 8, 23 * 8, 0, true},          // the first cell
      {1, 51 * 8 + 7, 23 * 8 + 7, 0, true},  // anywhere in the last cell
      {1, 52 * 8, 23 * 8, 0, false},         // one cell right
      {1, 44 * 8 - 1, 23 * 8, 0, false},     // the last pixel of the cell before
      {1, 47 * 8, 24 * 8, 0, false},         // the row below
      {3, 47 * 8, 23 * 8, 0, false},         // both buttons
      {2, 47 * 8, 23 * 8, 0, false},         // the right button
      {0, 47 * 8, 23 * 8, 0, false},         // no button
      {0, 0, 0, 'H', true},                  // the hot key, wherever the mouse is
      {3, 47 * 8, 23 * 8, 'H', true},        // the hot key with both buttons
      {0, 0, 0, 'h', false},                 // the test compares bytes: upper-casing is the loop's
  };
  XferFixture f;
  for (const Case& c : cases) {
    f.x.MouseRegs = {3, c.bx, c.cx, c.dx};
    f.x.LastKey = c.lastKey;
    EXPECT_EQ(HitButton(f.x, 44, 51, 23, 'H'), c.hit) << c.bx << " " << c.cx << " " << c.dx;
    EXPECT_EQ(f.x.LastKey, c.lastKey) << "a hit does not consume the key";
  }
}

// A key that matches no button stays in LastKey; keys are upper-cased only from a to z.
TEST(HitButton, TakeKeyUpperCasesOnlyAToZ) {
  struct Case {
    uint16_t word;
    bool upper;
    uint8_t lastKey;
  };
  const Case cases[] = {
      {'q', true, 'Q'},
      {'q', false, 'q'},
      {0x1A81, true, 0x81} /* ü */,
      {0x1A9A, true, 0x9A},
      {'{', true, '{'},
      {'`', true, '`'},
      {0x5100, true, 0} /* PgDn: no 'Q' */,
      {0x4800, true, 0} /* Up: no 'H' */,
  };
  for (const Case& c : cases) {
    XferFixture f;
    f.tm.TypeKeys({c.word});
    f.tm.RunFor(pc::kMillisecond);
    TakeKey(f.x, c.upper);
    EXPECT_EQ(f.x.LastKey, c.lastKey) << c.word;
    EXPECT_FALSE(f.console.KeyWaiting()) << "the whole key is taken";
  }
  XferFixture f;
  f.x.LastKey = 'X';
  TakeKey(f.x, true);
  EXPECT_EQ(f.x.LastKey, 'X') << "no key waiting: LastKey stays";
}

}  // namespace
}  // namespace xfer
