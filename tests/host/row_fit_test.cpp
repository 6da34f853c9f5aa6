/*
 * Checks how a 25-row screen is shown on a terminal with fewer lines: which row is left out, how
 * the frame is copied without it, how a terminal line maps back to a screen row, and the texts and
 * resize request that go with it. The frames come from FrameBuilder, whose calls chain, and from
 * two programs' screens built with it. A last test covers the choice between German and English.
 */
#include "host/row_fit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/locale_language.h"

namespace host {
namespace {

// Cursor shapes hold the first scan line in the high byte and the last in the low byte; bit 5 of
// the high byte hides the cursor.
constexpr uint16_t kUnderline = 0x0607;
constexpr uint16_t kHiddenCursor = 0x2000;

// An 80x25 frame of blanks in `attr`, with text written into it row by row.
struct FrameBuilder {
  Frame frame;
  explicit FrameBuilder(uint8_t attr = 0x07) {
    frame.columns = 80;
    frame.rows = 25;
    // A cell holds the character in its low byte and the attribute in its high byte.
    frame.cells.fill(static_cast<uint16_t>(' ' | attr << 8));
    frame.cursorShape = kUnderline;
  }
  // A text is not clipped at column 80. The cast to uint8_t keeps characters from 0x80 up, such as
  // \x94, from extending their sign into the attribute byte.
  FrameBuilder& Text(int row, const std::string& text, uint8_t attr = 0x07) {
    for (size_t col = 0; col < text.size(); ++col)
      frame.cells[row * 80 + col] =
          static_cast<uint16_t>(static_cast<uint8_t>(text[col]) | attr << 8);
    return *this;
  }
  FrameBuilder& Bar(int row, uint8_t attr) {
    for (int col = 0; col < 80; ++col)
      frame.cells[row * 80 + col] = static_cast<uint16_t>(' ' | attr << 8);
    return *this;
  }
  FrameBuilder& Cursor(int row, int col, uint16_t shape = kUnderline) {
    frame.cursorRow = row;
    frame.cursorCol = col;
    frame.cursorShape = shape;
    return *this;
  }
};

// vekmon: the monitor window in rows 0-23, the status line in row 24.
FrameBuilder Monitor(int linesOfText, int cursorRow) {
  // Rows from linesOfText to 23 stay blank on the window's background, while the status line's
  // text keeps row 24 from being blank.
  FrameBuilder b(0x31);
  for (int row = 0; row < linesOfText; ++row)
    b.Text(row, "0100  BE 20 01 B4 09 CD 21", 0x31);
  b.Text(24, " F1 Hilfe  F2 Druck(aus)  F3 L\x94schen  F10 Ende", 0x70);
  return b.Cursor(cursorRow, 5);
}

// xfer's main screen: light grey everywhere, the header at the top, the button bar in row 23.
FrameBuilder Xfer() {
  FrameBuilder b(0x7F);
  for (int row = 0; row < 4; ++row)
    b.Bar(row, 0x2F);
  b.Text(0, "                         Programmpaket f\x81r VEK-CPU 8088", 0x2F);
  b.Bar(23, 0x7F).Text(23,
                       "              A86       QUIT       \x9a"
                       "BERTR     HEX       DIR",
                       0x3F);
  return b.Cursor(10, 3, kHiddenCursor);
}

TEST(RowFit, ChoosesTheRowNobodyUses) {
  // The cases fix the order of choice: the previous row while it is blank, then a blank top row
  // without a visible cursor, then the lowest blank row, then row 0, or row 1 when the cursor is
  // on row 0. With 20 lines in the monitor, row 17 has text, so the choice falls to row 23.
  const struct {
    const char* name;
    Frame frame;
    int previous;
    int hidden;
  } cases[] = {
      {"monitor window full: its oldest line", Monitor(24, 23).frame, kNoHiddenRow, 0},
      {"monitor cleared, cursor at the top: the lowest blank row", Monitor(1, 0).frame,
       kNoHiddenRow, 23},
      {"monitor half full: the lowest blank row", Monitor(12, 12).frame, kNoHiddenRow, 23},
      {"xfer: the blank row below the button bar", Xfer().frame, kNoHiddenRow, 24},
      {"a blank top row goes first", FrameBuilder().Text(5, "text").Cursor(5, 0).frame,
       kNoHiddenRow, 0},
      {"the cursor's blank top row stays: the blank bottom row",
       FrameBuilder().Text(5, "text").Cursor(0, 0).frame, kNoHiddenRow, 24},
      {"a hidden cursor does not hold its row", FrameBuilder().Cursor(0, 0, kHiddenCursor).frame,
       kNoHiddenRow, 0},
      {"the previous row while it is still blank", Monitor(1, 0).frame, 17, 17},
      {"not the previous row once it has text", Monitor(20, 19).frame, 17, 23},
      {"no blank row and the cursor on top: the second row",
       [] {
         FrameBuilder b;
         for (int row = 0; row < 25; ++row)
           b.Text(row, "x");
         return b.Cursor(0, 0).frame;
       }(),
       kNoHiddenRow, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseHiddenRow(c.frame, c.previous), c.hidden) << c.name;
}

TEST(RowFit, StatusLineAndButtonBarAreNeverLeftOut) {
  for (int lines = 0; lines <= 24; ++lines) {
    const Frame monitor = Monitor(lines, std::min(lines, 23)).frame;
    EXPECT_NE(ChooseHiddenRow(monitor, kNoHiddenRow), 24) << lines << " lines";
  }
  // Row 23 comes in as the previous choice but now holds the button bar, so it has to be given up.
  EXPECT_NE(ChooseHiddenRow(Xfer().frame, 23), 23);
}

TEST(RowFit, BlankMeansSpacesOnOneBackground) {
  FrameBuilder b;
  // Characters 0 and 0xFF count as spaces. Attribute 0x17 differs from 0x07 within the background
  // bits 4 to 6, so its row is not blank; 0x87 differs in bit 7 alone, and its row still is.
  b.frame.cells[3 * 80 + 10] = 0x0700;  // NUL
  b.frame.cells[4 * 80 + 10] = 0x07FF;
  b.frame.cells[5 * 80 + 40] = 0x1720;  // a blue space: a box edge
  b.frame.cells[6 * 80 + 40] = 0x8720;  // only the text colour differs
  b.Text(7, ".");
  const std::map<int, bool> blank = {{3, true}, {4, true}, {5, false}, {6, true}, {7, false}};
  for (const auto& [row, expected] : blank)
    EXPECT_EQ(IsBlankRow(b.frame, row), expected) << row;
}

TEST(RowFit, LeavingOutARowMovesTheRowsBelowAndTheCursorUp) {
  FrameBuilder b;
  for (int row = 0; row < 25; ++row)
    b.Text(row, std::string(1, static_cast<char>('A' + row)));
  b.Cursor(20, 7);
  Frame fitted;
  LeaveOutRow(b.frame, 3, fitted);
  ASSERT_EQ(fitted.rows, 24);
  EXPECT_EQ(fitted.At(2, 0) & 0xFF, 'C');
  EXPECT_EQ(fitted.At(3, 0) & 0xFF, 'E');
  EXPECT_EQ(fitted.At(23, 0) & 0xFF, 'Y');
  EXPECT_EQ(fitted.cursorRow, 19);
  EXPECT_EQ(fitted.cursorCol, 7);
  LeaveOutRow(b.frame, 24, fitted);
  EXPECT_EQ(fitted.At(23, 0) & 0xFF, 'X');
  EXPECT_EQ(fitted.cursorRow, 20);
}

// The map that places clicks is the one drawing uses: each terminal line shows the screen row
// ScreenRowOf names.
TEST(RowFit, EachTerminalLineShowsTheScreenRowItsMapNames) {
  FrameBuilder b;
  for (int row = 0; row < 25; ++row)
    b.Text(row, std::string(1, static_cast<char>('A' + row)));
  for (const int hidden : {0, 3, 23, 24}) {
    Frame fitted;
    LeaveOutRow(b.frame, hidden, fitted);
    for (int line = 0; line < fitted.rows; ++line)
      EXPECT_EQ(fitted.At(line, 0) & 0xFF, 'A' + ScreenRowOf(line, hidden))
          << "line " << line << ", row " << hidden << " hidden";
  }
  EXPECT_EQ(ScreenRowOf(7, kNoHiddenRow), 7);
}

TEST(RowFit, TitleRequestAndGrowRequest) {
  // Rows count from 0 in the call and from 1 in the title, and sizes are written as columns by
  // rows.
  EXPECT_EQ(HiddenRowTitle("en", 0, 25, 80),
            "row 1 of 25 hidden: enlarge the terminal to 80x25 to see all");
  EXPECT_EQ(HiddenRowTitle("de", 24, 25, 80),
            "Zeile 25 von 25 ausgeblendet: das Terminal auf 80x25 vergrößern, um alles zu sehen");
  EXPECT_EQ(EnlargeRequest("en", 20, 70, 25, 80),
            "Please enlarge the terminal to 80x25 (it is 70x20)");
  EXPECT_EQ(EnlargeRequest("de", 20, 70, 25, 80),
            "Bitte das Terminal auf 80x25 vergr\u00f6\u00dfern (es hat 70x20)");
  // The request is xterm's window control CSI 8 ; rows ; columns t. A dimension that is already
  // large enough is kept, as the 100 columns are; a terminal with enough room, and the tmux and
  // linux types, get an empty string.
  const struct {
    const char* term;
    int lines, cols;
    const char* request;
  } cases[] = {
      {"xterm-256color", 24, 80, "\x1b[8;25;80t"},
      {"xterm", 20, 100, "\x1b[8;25;100t"},
      {"xterm-256color", 25, 80, ""},
      {"tmux-256color", 24, 80, ""},
      {"linux", 24, 80, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GrowRequest(c.term, c.lines, c.cols, 25, 80), c.request) << c.term << " " << c.lines;
}

TEST(LocaleLanguage, GermanOnlyForALocaleStartingWithDe) {
  // LC_ALL goes before LC_MESSAGES, and that before LANG, so an English LC_MESSAGES wins over a
  // German LANG.
  const struct {
    std::map<std::string, std::string> environment;
    const char* language;
  } cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "C"}}, "en"},
      {{{"LANG", "en_GB.UTF-8"}}, "en"},
      {{{"LANG", "de_AT.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "en"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_CH.UTF-8"}}, "de"},
      {{{"LC_MESSAGES", "C"}, {"LC_ALL", "de_DE"}}, "de"},
      {{{"LANG", ""}, {"LC_ALL", ""}}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    // Answers as getenv does, with null for a variable that is not set; the pointers stay valid as
    // long as the table.
    const std::string language = LocaleLanguage([&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(language, c.language);
  }
}

}  // namespace
}  // namespace host
