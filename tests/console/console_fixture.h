// A console on a test machine, and screen helpers: a patterned screen to see what output
// touched, the text of a window's rows, and a ring counter for BEL.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/test_machine.h"

namespace console {

// The attribute of the patterned background, unlike any the tests print in.
constexpr uint8_t kPatternAttr = 0x2A;

class ConsoleTest : public ::testing::Test {
 protected:
  // Every cell gets a letter that depends on its place, in kPatternAttr.
  void FillPattern() {
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col)
        tm->video().PutCell(row, col, PatternChar(row, col), kPatternAttr);
    }
  }
  static uint8_t PatternChar(int row, int col) {
    return static_cast<uint8_t>('a' + (row * 7 + col) % 26);
  }
  // Fails for each cell outside `inside` (1-based screen coordinates) that lost its pattern.
  void ExpectPatternOutside(const Rect& inside) {
    int changed = 0;
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const bool in = col + 1 >= inside.left && col + 1 <= inside.right &&
                        row + 1 >= inside.top && row + 1 <= inside.bottom;
        if (in) continue;
        if (tm.Char(row, col) != PatternChar(row, col) || tm.Attr(row, col) != kPatternAttr)
          ++changed;
      }
    }
    EXPECT_EQ(changed, 0) << "cells outside the window were touched";
  }
  // The characters of each row of `rect`, trailing blanks removed.
  std::vector<std::string> RowsOf(const Rect& rect) {
    std::vector<std::string> rows;
    for (int row = rect.top - 1; row < rect.bottom; ++row) {
      std::string text = tm.Row(row).substr(rect.left - 1, rect.right - rect.left + 1);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

  pc::TestMachine tm;
  Console con{tm.machine()};
};

class BellCounter : public pc::Screen {
 public:
  void Show(const pc::VideoView&) override {}
  void Bell() override { ++bells; }
  void Tone(unsigned) override {}
  int bells = 0;
};

}  // namespace console
