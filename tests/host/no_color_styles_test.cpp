#include "host/no_color_styles.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// A screen of `fill` with text, and runs of text in other attributes.
struct Run {
  int row, col, length;
  uint8_t attr;
};

Frame MakeFrame(uint8_t fill, std::initializer_list<Run> runs) {
  Frame frame;
  frame.columns = 80;
  frame.rows = 25;
  for (int i = 0; i < 80 * 25; ++i)
    frame.cells[i] = static_cast<uint16_t>(fill << 8 | (i % 3 ? 'x' : ' '));
  for (const Run& run : runs)
    for (int c = run.col; c < run.col + run.length; ++c)
      frame.cells[run.row * 80 + c] = static_cast<uint16_t>(run.attr << 8 | 'y');
  return frame;
}

enum class Look { Plain, Bold, Underline, Reverse, ReverseBold, Blank };

Look LookOf(const CellStyle& s) {
  if (s.blank) return Look::Blank;
  if (s.reverse) return s.bold ? Look::ReverseBold : Look::Reverse;
  if (s.bold) return Look::Bold;
  return s.underline ? Look::Underline : Look::Plain;
}

TEST(NoColorStyles, WhatTheColoursToldApartStaysApart) {
  // The monitor: blue on cyan, the status line black on light grey with a white key name,
  // white headings. A file list: white on blue with its bar black on light grey.
  const Frame monitor =
      MakeFrame(0x31, {{24, 0, 80, 0x70}, {24, 1, 2, 0x7F}, {1, 4, 20, 0x3F}, {3, 4, 10, 0x30}});
  const Frame list = MakeFrame(0x17, {{5, 10, 30, 0x70}, {0, 0, 80, 0x1E}});
  const struct {
    const Frame* frame;
    uint8_t attr;
    Look look;
  } cases[] = {
      {&monitor, 0x31, Look::Plain},       {&monitor, 0x70, Look::Reverse},
      {&monitor, 0x7F, Look::ReverseBold}, {&monitor, 0x3F, Look::Bold},
      {&monitor, 0x30, Look::Underline},   {&monitor, 0x33, Look::Blank},
      {&list, 0x17, Look::Plain},          {&list, 0x70, Look::Reverse},
      {&list, 0x1E, Look::Bold},           {&list, 0x10, Look::Underline},
  };
  for (const auto& c : cases) {
    const StyleTable table = NoColorStyles(*c.frame);
    EXPECT_EQ(LookOf(table[c.attr]), c.look) << std::hex << int(c.attr);
  }
}

TEST(NoColorStyles, BlinkStaysAndMonochromeKeepsItsOwnAttributes) {
  Frame frame = MakeFrame(0x07, {});
  EXPECT_TRUE(NoColorStyles(frame)[0x87].blink);
  frame.monochrome = true;
  EXPECT_TRUE(NoColorStyles(frame)[0x70].reverse);
  EXPECT_TRUE(NoColorStyles(frame)[0x01].underline);
}

}  // namespace
}  // namespace host
