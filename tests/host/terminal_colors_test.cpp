/*
 * Checks how PC text attributes turn into curses styles and colours, with a sixteen-colour palette
 * and an eight-colour one that shows brightness as bold. Each row of the table goes through
 * ShownFor, which asks StyleForAttribute for a style, resolves its pair with PairColors and maps
 * both halves with CursesColor, so the rows state what is seen and not pair numbers. The other
 * tests sweep the 256 attributes for a defined pair and check which palette a terminal's colour
 * and pair counts select.
 */
#include "host/terminal_colors.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct Shown {
  int fg, bg;  // curses colours
  // A blank cell still has a visible pair: attribute 0x00 expects white on black with blank set,
  // not black on black.
  bool bold, dim, blink, underline, reverse, blank;
};

Shown ShownFor(uint8_t attr, bool mono, Palette palette) {
  const CellStyle style = StyleForAttribute(attr, mono, palette);
  int fg = -1, bg = -1;
  // EXPECT and not ASSERT, because an ASSERT can only return from a void function. With no pair
  // defined the -1 values go on into the result.
  EXPECT_TRUE(PairColors(style.pair, palette, fg, bg)) << "attr " << int(attr);
  // PC and curses number the colours differently: the background of 0x4E is 4 in the attribute,
  // and the table expects curses colour 1, red.
  return {CursesColor(fg, palette),
          CursesColor(bg, palette),
          style.bold,
          style.dim,
          style.blink,
          style.underline,
          style.reverse,
          style.blank};
}

struct ColourCase {
  uint8_t attr;
  bool mono;
  Palette palette;
  Shown expected;
};

constexpr Palette k16 = Palette::Sixteen;
constexpr Palette k8 = Palette::EightBold;

// Curses colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, +8 bright.
const ColourCase kColourCases[] = {
    {0x07, false, k16, {7, 0, false, false, false, false, false, false}},
    {0x1F, false, k16, {15, 4, false, false, false, false, false, false}},
    {0x1F, false, k8, {7, 4, true, false, false, false, false, false}},
    {0x4E, false, k16, {11, 1, false, false, false, false, false, false}},
    {0x36, false, k16, {3, 6, false, false, false, false, false, false}},
    {0x25, false, k16, {5, 2, false, false, false, false, false, false}},
    {0x8A, false, k16, {10, 0, false, false, true, false, false, false}},
    {0xF0, false, k16, {0, 7, false, false, true, false, false, false}},
    {0x08, false, k16, {8, 0, false, false, false, false, false, false}},
    {0x08, false, k8, {7, 0, false, true, false, false, false, false}},
    {0x7F, false, k8, {7, 7, true, false, false, false, false, false}},
    {0x00, false, k16, {7, 0, false, false, false, false, false, true}},
    {0x77, false, k8, {0, 7, false, false, false, false, false, true}},
    {0x07, true, k16, {7, 0, false, false, false, false, false, false}},
    {0x01, true, k16, {7, 0, false, false, false, true, false, false}},
    {0x70, true, k16, {7, 0, false, false, false, false, true, false}},
    {0x0F, true, k16, {7, 0, true, false, false, false, false, false}},
    {0x89, true, k16, {7, 0, true, false, true, true, false, false}},
    {0x00, true, k16, {7, 0, false, false, false, false, false, true}},
};

TEST(TerminalColors, AttributesShowAsTheirTerminalColours) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << " mono " << c.mono
                                    << " palette " << (c.palette == k16 ? 16 : 8));
    const Shown got = ShownFor(c.attr, c.mono, c.palette);
    EXPECT_EQ(got.fg, c.expected.fg);
    EXPECT_EQ(got.bg, c.expected.bg);
    EXPECT_EQ(got.bold, c.expected.bold);
    EXPECT_EQ(got.dim, c.expected.dim);
    EXPECT_EQ(got.blink, c.expected.blink);
    EXPECT_EQ(got.underline, c.expected.underline);
    EXPECT_EQ(got.reverse, c.expected.reverse);
    EXPECT_EQ(got.blank, c.expected.blank);
  }
}

// Pair 0 is the terminal's own default colours, so no attribute may land on it.
TEST(TerminalColors, EveryAttributeHasADefinedPair) {
  for (Palette palette : {k16, k8}) {
    for (int attr = 0; attr < 256; ++attr) {
      const CellStyle style = StyleForAttribute(static_cast<uint8_t>(attr), false, palette);
      int fg = 0, bg = 0;
      EXPECT_TRUE(PairColors(style.pair, palette, fg, bg)) << attr;
      // PairColors answers in the attribute's own numbering, before CursesColor. The mask drops
      // bit 7, which means blinking: 0xF0 gives background 7, not 15.
      EXPECT_EQ(bg, (attr >> 4) & 7) << attr;
    }
  }
}

TEST(TerminalColors, PaletteFollowsColoursAndPairs) {
  struct Case {
    int colors, pairs;
    Palette expected;
  };
  // Both counts matter. Sixteen foregrounds on eight backgrounds make 128 combinations, so 16
  // colours with 64 pairs still get the eight-colour palette, as does a terminal that reports
  // none.
  const Case cases[] = {{8, 64, k8}, {16, 64, k8}, {16, 256, k16}, {256, 65536, k16}, {0, 0, k8}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePalette(c.colors, c.pairs), c.expected) << c.colors << "/" << c.pairs;
  }
}

}  // namespace
}  // namespace host
