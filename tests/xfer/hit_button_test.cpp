// HitButton against the last mouse state and LastKey.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "xfer/core/mouse_keys.h"
#include "xfer/xfer_fixture.h"

namespace xfer {
namespace {

constexpr const PanelButton& kHex = ButtonFor(kBarButtons, ButtonAction::kHexListing);
constexpr int kLeft = kHex.hit.left * 8;
constexpr int kRight = kHex.hit.right * 8;
constexpr int kRow = kHex.hit.top * 8;
constexpr int kInside = kLeft + 3 * 8;

// The HEX button: its hit cells of one row, hot key 'H'.
TEST(HitButton, TheLeftButtonAloneInsideTheCellsOrTheHotKey) {
  struct Case {
    uint16_t bx, cx, dx;
    uint8_t lastKey;
    bool hit;
  };
  const Case cases[] = {
      {1, kLeft, kRow, 0, true},           // the first cell
      {1, kRight + 7, kRow + 7, 0, true},  // anywhere in the last cell
      {1, kRight + 8, kRow, 0, false},     // one cell right
      {1, kLeft - 1, kRow, 0, false},      // the last pixel of the cell before
      {1, kInside, kRow + 8, 0, false},    // the row below
      {3, kInside, kRow, 0, false},        // both buttons
      {2, kInside, kRow, 0, false},        // the right button
      {0, kInside, kRow, 0, false},        // no button
      {0, 0, 0, 'H', true},                // the hot key, wherever the mouse is
      {3, kInside, kRow, 'H', true},       // the hot key with both buttons
      {0, 0, 0, 'h', false},               // the test compares bytes: upper-casing is the loop's
  };
  XferFixture f;
  for (const Case& c : cases) {
    f.x.MouseRegs = {3, c.bx, c.cx, c.dx};
    f.x.LastKey = c.lastKey;
    EXPECT_EQ(HitButton(f.x, kHex.hit.left, kHex.hit.right, kHex.hit.top, 'H'), c.hit)
        << c.bx << " " << c.cx << " " << c.dx;
    EXPECT_EQ(HitButton(f.x, kHex), c.hit) << "the table's row: " << c.cx << " " << c.dx;
    EXPECT_EQ(f.x.LastKey, c.lastKey) << "a hit does not consume the key";
  }
}

// Every button of every screen is hit by a left click on its first and last cell and by its
// hot keys; never by a key without a character (LastKey 0), the row below or the cell beyond.
TEST(HitButton, EveryButtonByItsCellsAndItsKeys) {
  std::vector<const PanelButton*> buttons;
  for (std::span<const PanelButton> table :
       {std::span<const PanelButton>(kPortButtons), std::span<const PanelButton>(kBarButtons),
        std::span<const PanelButton>(kMenuButtons)}) {
    for (const PanelButton& b : table)
      buttons.push_back(&b);
  }
  for (const BaudButton& b : kBaudButtons)
    buttons.push_back(&b.button);
  XferFixture f;
  for (const PanelButton* b : buttons) {
    const std::string what = b->label.In(f.x.edition);
    const auto at = [&](int col, int row, uint8_t key) {
      f.x.MouseRegs = {3, pc::kMouseLeft, static_cast<uint16_t>(col * 8),
                       static_cast<uint16_t>(row * 8)};
      f.x.LastKey = key;
      return HitButton(f.x, *b);
    };
    EXPECT_TRUE(at(b->hit.left, b->hit.top, 0)) << what;
    EXPECT_TRUE(at(b->hit.right, b->hit.top, 0)) << what;
    EXPECT_FALSE(at(b->hit.right + 1, b->hit.top, 0)) << what;
    EXPECT_FALSE(at(b->hit.left, b->hit.top + 1, 0)) << what;
    EXPECT_TRUE(at(0, 0, b->hotKey)) << what;
    if (b->otherKey != 0) {
      EXPECT_TRUE(at(0, 0, b->otherKey)) << what;
    }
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
