/*
 * Checks the text taken from a screen: cells down to the cursor row become UTF-8 lines, with code
 * page 437 characters translated through a glyph table. ViewOf lays the test's strings out as
 * screen memory, and a second test checks the UTF-8 encoder by itself.
 */
#include "host/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The view only points into `cells`, which the caller owns and must keep alive while using it.
// Short rows are filled up with spaces and long ones are cut at `columns`.
pc::VideoView ViewOf(std::vector<uint8_t>& cells, const std::vector<std::string>& rows, int columns,
                     int cursorRow) {
  cells.assign(2 * columns * rows.size(), 0);
  for (size_t row = 0; row < rows.size(); ++row) {
    for (int col = 0; col < columns; ++col) {
      const size_t i = 2 * (row * columns + col);
      cells[i] = col < static_cast<int>(rows[row].size()) ? rows[row][col] : ' ';
      cells[i + 1] = 0x07;
    }
  }
  pc::VideoView view{};
  view.cells = cells.data();
  view.columns = columns;
  view.rows = static_cast<int>(rows.size());
  view.cursorRow = cursorRow;
  return view;
}

TEST(ScreenText, TextDownToTheCursorRow) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int cursorRow;
    std::string expected;
  };
  // Rows below the cursor are left out. An empty cursor row adds no line, though empty rows above
  // it do, and a cursor past the last row takes in the whole screen.
  const Case cases[] = {
      {"cursor on an empty row", {"C:\\>run", "ERROR: x", "", "below"}, 2, "C:\\>run\nERROR: x\n"},
      {"cursor row with text", {"one", "two  ", "three"}, 1, "one\ntwo\n"},
      {"trailing blanks, NUL and 0xFF trimmed", {"a  \xFF\x00  "}, 0, "a\n"},
      {"inner NUL is a space", {std::string("a\0b", 3)}, 0, "a b\n"},
      {"empty rows above stay", {"", "", "x"}, 2, "\n\nx\n"},
      {"cursor below the screen", {"a", "b"}, 7, "a\nb\n"},
      {"code page 437 as UTF-8", {"\xC9\xCD\xBB \x81\xE1"}, 0, "╔═╗ üß\n"},
  };
  const GlyphUtf8 glyphs = MakeGlyphUtf8();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> cells;
    EXPECT_EQ(ScreenText(ViewOf(cells, c.rows, 10, c.cursorRow), glyphs), c.expected);
  }
}

TEST(ScreenText, EncodesUtf8) {
  struct Case {
    char32_t codePoint;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"}, {U'ü', "\xC3\xBC"}, {U'╔', "\xE2\x95\x94"}, {U'\U0001F600', "\xF0\x9F\x98\x80"}};
  for (const Case& c : cases) {
    // Four bytes are the longest encoding and leave no space for a terminator, so the returned
    // length is needed. U+00FC splits into 00011 and 111100, which gives 0xC3 0xBC.
    char out[4];
    const size_t n = EncodeUtf8(c.codePoint, out);
    EXPECT_EQ(std::string(out, n), c.bytes);
  }
}

}  // namespace
}  // namespace host
