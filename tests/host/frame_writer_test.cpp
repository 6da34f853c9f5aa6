#include "host/frame_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

std::string Csi(int n, char command) {
  return "\x1b[" + std::to_string(n) + command;
}

// ANSI capabilities, as xterm has them (screen: without back-colour erase).
TerminalCaps AnsiCaps(bool bce, int lines = 25) {
  TerminalCaps caps;
  caps.moveTo = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  caps.column = [](int col) { return "\x1b[" + std::to_string(col + 1) + "G"; };
  caps.down = [](int n) { return Csi(n, 'B'); };
  caps.up = [](int n) { return Csi(n, 'A'); };
  caps.right = [](int n) { return Csi(n, 'C'); };
  caps.left = [](int n) { return Csi(n, 'D'); };
  caps.eraseChars = [](int n) { return Csi(n, 'X'); };
  caps.lineDown = "\n";
  caps.scrollRegion = [](int top, int bottom) {
    return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
  };
  caps.foreground = [](int color) { return "\x1b[3" + std::to_string(color) + "m"; };
  caps.background = [](int color) { return "\x1b[4" + std::to_string(color) + "m"; };
  caps.scrollUp = "\n";
  caps.normal = "\x1b[0m";
  caps.bold = "\x1b[1m";
  caps.clearScreen = "\x1b[H\x1b[2J";
  caps.clearToEnd = "\x1b[K";
  caps.cursorHidden = "\x1b[?25l";
  caps.cursorNormal = "\x1b[?25h";
  caps.backColorErase = bce;
  caps.wrapGlitch = true;
  caps.lines = lines;
  caps.columns = 80;
  return caps;
}

// A small terminal for the bytes above: the characters and background colour of each cell.
class ScreenModel {
 public:
  ScreenModel(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        text_(rows, std::string(columns, '?')),
        background_(rows, std::vector<int>(columns, -2)) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b') {
        i = Escape(bytes, i + 1);
      } else if (c == '\r') {
        col_ = 0;
      } else if (c == '\n') {
        LineFeed();
      } else {
        Put(c);
      }
    }
  }
  const std::string& Row(int row) const { return text_[row]; }
  int Background(int row, int col) const { return background_[row][col]; }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

 private:
  size_t Escape(const std::string& bytes, size_t i) {
    EXPECT_EQ(bytes[i], '[');
    std::vector<int> numbers{0};
    bool question = false;
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '?') {
        question = true;
      } else if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
      } else if (c == ';') {
        numbers.push_back(0);
      } else {
        if (!question) Command(c, numbers);
        return i;
      }
    }
    return i;
  }
  void Command(char c, const std::vector<int>& n) {
    switch (c) {
      case 'H':
        row_ = std::max(n[0], 1) - 1;
        col_ = n.size() > 1 ? std::max(n[1], 1) - 1 : 0;
        break;
      case 'G':
        col_ = std::max(n[0], 1) - 1;
        break;
      case 'A':  // relative moves stop at the scrolling region's margins
        row_ = std::max(row_ - std::max(n[0], 1), row_ >= top_ ? top_ : 0);
        break;
      case 'B':
        row_ = std::min(row_ + std::max(n[0], 1), row_ <= bottom_ ? bottom_ : rows_ - 1);
        break;
      case 'C':
        col_ = std::min(col_ + std::max(n[0], 1), columns_ - 1);
        break;
      case 'D':
        col_ = std::max(col_ - std::max(n[0], 1), 0);
        break;
      case 'X':
        for (int col = col_; col < std::min(columns_, col_ + std::max(n[0], 1)); ++col) {
          text_[row_][col] = ' ';
          background_[row_][col] = bce_ ? bg_ : -1;
        }
        break;
      case 'r':
        top_ = n[0] - 1;
        bottom_ = n[1] - 1;
        row_ = col_ = 0;
        break;
      case 'J':
        for (int r = 0; r < rows_; ++r)
          Blank(r, 0);
        break;
      case 'K':
        Blank(row_, col_);
        break;
      case 'm':
        if (n[0] == 0) bg_ = -1;
        if (n[0] >= 40 && n[0] <= 47) bg_ = n[0] - 40;
        break;
      default:
        ADD_FAILURE() << "unexpected command " << c;
    }
  }
  void Blank(int row, int from) {
    for (int col = from; col < columns_; ++col) {
      text_[row][col] = ' ';
      background_[row][col] = bce_ ? bg_ : -1;
    }
  }
  void LineFeed() {
    if (row_ != bottom_) {
      row_ = std::min(row_ + 1, rows_ - 1);
      return;
    }
    for (int r = top_; r < bottom_; ++r) {
      text_[r] = text_[r + 1];
      background_[r] = background_[r + 1];
    }
    Blank(bottom_, 0);
  }
  void Put(char c) {
    if (col_ >= columns_) {
      col_ = 0;
      LineFeed();
    }
    text_[row_][col_] = c;
    background_[row_][col_] = bg_;
    ++col_;
  }

 public:
  bool bce_ = true;

 private:
  int rows_, columns_;
  std::vector<std::string> text_;
  std::vector<std::vector<int>> background_;
  int row_ = 0, col_ = 0, top_ = 0, bottom_ = 24, bg_ = -1;
};

// How a terminal erases: with back-colour erase said in its terminfo (xterm), doing it without
// saying so (tmux), or erasing in the default colours (screen).
struct TerminalKind {
  const char* name;
  bool bce;            // its terminfo says bce
  bool erasesInColor;  // what it does
  double bytesPerLine;
};
constexpr TerminalKind kXterm{"xterm", true, true, 66.0};
constexpr TerminalKind kTmux{"tmux", false, true, 66.0};
constexpr TerminalKind kScreen{"screen", false, false, 96.0};

TerminalCaps CapsOf(const TerminalKind& kind) {
  TerminalCaps caps = AnsiCaps(kind.bce);
  caps.eraseTakesColor = kind.erasesInColor;
  return caps;
}

// vekmon's screen: a window of rows 0-23 on blue, a status line on row 24.
class WriterFixture {
 public:
  explicit WriterFixture(const TerminalKind& kind)
      : writer(CapsOf(kind), Palette::Sixteen, true, MakeGlyphUtf8()), screen(25, 80) {
    screen.bce_ = kind.erasesInColor;
    frame.columns = 80;
    frame.rows = 25;
    frame.cursorShape = 0x0607;
    for (int row = 0; row < 24; ++row)
      Fill(row, ' ', 0x1E);
    Fill(24, ' ', 0x70);
    Text(24, 0, " F1 Help  F10 End", 0x70);
  }
  void Fill(int row, char ch, uint8_t attr) {
    for (int col = 0; col < 80; ++col)
      frame.cells[row * 80 + col] = static_cast<uint16_t>(ch | (attr << 8));
  }
  void Text(int row, int col, const std::string& text, uint8_t attr = 0x1E) {
    for (char ch : text)
      frame.cells[row * 80 + col++] = static_cast<uint16_t>(ch | (attr << 8));
  }
  // The window scrolls up one row, as the console does at a line feed on its last row.
  void ScrollWindow() {
    for (int row = 0; row < 23; ++row)
      std::copy_n(&frame.cells[(row + 1) * 80], 80, &frame.cells[row * 80]);
    Fill(23, ' ', 0x1E);
  }
  size_t Draw() {
    const std::string bytes = writer.Draw(frame);
    screen.Feed(bytes);
    return bytes.size();
  }
  void ExpectScreenShowsFrame() {
    for (int row = 0; row < 25; ++row) {
      std::string expected;
      for (int col = 0; col < 80; ++col)
        expected += static_cast<char>(frame.At(row, col) & 0xFF);
      ASSERT_EQ(screen.Row(row), expected) << "row " << row;
    }
    EXPECT_EQ(screen.cursorRow(), frame.cursorRow);
    EXPECT_EQ(screen.cursorCol(), frame.cursorCol);
  }
  // Every cell in its background colour as well.
  void ExpectColoursOfFrame() {
    ExpectScreenShowsFrame();
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        const int bg = CursesColor((frame.At(row, col) >> 12) & 0x07, Palette::Sixteen);
        ASSERT_EQ(screen.Background(row, col), bg) << "row " << row << " column " << col;
      }
    }
  }

  FrameWriter writer;
  ScreenModel screen;
  Frame frame;
};

std::string DumpLine(int n) {
  std::string line = std::to_string(1000 + n * 16) + " ";
  for (int i = 0; i < 16; ++i)
    line += " " + std::to_string(10 + (n * 7 + i * 13) % 90);
  return line + "  >..<";
}

class FrameWriterTest : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(FrameWriterTest, BoardLinesArrivingAFewCharactersAFrameCostAboutTheirOwnBytes) {
  WriterFixture f(GetParam());
  f.Draw();
  f.ExpectScreenShowsFrame();
  size_t bytes = 0;
  int col = 0;
  constexpr int kLines = 60;
  for (int n = 0; n < kLines; ++n) {
    const std::string line = DumpLine(n);
    // Five to seven characters a frame, then the line feed scrolls the window.
    for (size_t at = 0; at < line.size();) {
      const size_t take = std::min<size_t>(5 + (n + at) % 3, line.size() - at);
      f.Text(23, col, line.substr(at, take));
      col += static_cast<int>(take);
      at += take;
      f.frame.cursorRow = 23;
      f.frame.cursorCol = col;
      bytes += f.Draw();
      f.ExpectScreenShowsFrame();
    }
    f.ScrollWindow();
    col = 0;
    f.frame.cursorCol = 0;
    bytes += f.Draw();
    f.ExpectScreenShowsFrame();
  }
  const double perLine = static_cast<double>(bytes) / kLines;
  // The line's own characters and a few bytes for the scroll; no attributes resent.
  EXPECT_LE(perLine, GetParam().bytesPerLine);
  // A frame with nothing new writes what was held back on the cursor's row.
  f.Draw();
  EXPECT_FALSE(f.writer.HoldsBack());
  f.ExpectColoursOfFrame();
}

// At 11520 B/s a frame finds about three finished lines: the scroll, then each row reached
// from the end of the one before by CR LF, not by a full cursor address.
TEST_P(FrameWriterTest, SeveralLinesAFrameCostTheirOwnBytesAndALineBreakEach) {
  WriterFixture f(GetParam());
  f.Draw();
  f.frame.cursorRow = 23;
  f.frame.cursorCol = 0;
  size_t bytes = 0;
  constexpr int kFrames = 20, kLinesAFrame = 3;
  for (int n = 0; n < kFrames * kLinesAFrame; ++n) {
    f.Text(23, 0, DumpLine(n));
    f.ScrollWindow();
    if (n % kLinesAFrame != kLinesAFrame - 1) continue;
    bytes += f.Draw();
    f.ExpectScreenShowsFrame();
  }
  f.ExpectColoursOfFrame();
  const double perLine = static_cast<double>(bytes) / (kFrames * kLinesAFrame);
  // Where the terminal scrolls in the default colours, the window's blanks are written too.
  EXPECT_LE(perLine, GetParam().erasesInColor ? DumpLine(0).size() + 3.0 : 80 + 6.0);
}

// A move to a changed cell takes the fewest bytes: CR, LF, CR LF, a relative or a column
// move, or a full address; never a line feed on the scrolling region's last row.
TEST_P(FrameWriterTest, TheCursorMovesByTheShortestSequence) {
  struct Case {
    int fromRow, fromCol, toRow, toCol;
    bool region;  // the window has scrolled: rows 0-23 are the scrolling region
    const char* move;
  };
  const Case cases[] = {
      {5, 62, 6, 0, false, "\r\n"},
      {5, 0, 6, 0, false, "\n"},
      {5, 40, 5, 0, false, "\r"},
      {5, 10, 5, 40, false, "\x1b[41G"},
      {5, 10, 8, 10, false, "\x1b[3B"},
      {8, 10, 5, 10, false, "\x1b[3A"},
      {5, 62, 6, 0, true, "\r\n"},
      {23, 62, 24, 0, true, "\x1b[25;1H"},
      {20, 10, 24, 10, true, "\x1b[25;11H"},
      {24, 10, 20, 10, true, "\x1b[4A"},
  };
  for (const Case& c : cases) {
    WriterFixture f(GetParam());
    f.Draw();
    if (c.region) {
      for (int row = 0; row < 24; ++row)
        f.Text(row, 0, DumpLine(row));
      f.Draw();
      f.ScrollWindow();
      f.Draw();
    }
    f.frame.cursorRow = c.fromRow;
    f.frame.cursorCol = c.fromCol;
    f.Draw();
    f.Text(c.toRow, c.toCol, "y", static_cast<uint8_t>(f.frame.At(c.toRow, c.toCol) >> 8));
    f.frame.cursorRow = c.toRow;
    f.frame.cursorCol = c.toCol + 1;
    const std::string bytes = f.writer.Draw(f.frame);
    f.screen.Feed(bytes);
    f.ExpectScreenShowsFrame();
    // The move, then at most the cell's colours and the cell.
    const std::string move = c.move;
    EXPECT_EQ(bytes.substr(0, move.size()), move)
        << c.fromRow << "," << c.fromCol << " to " << c.toRow << "," << c.toCol;
    EXPECT_LT(bytes.find_last_of("\r\nABCDGH"), move.size()) << "one move only";
  }
}

// A frame that finds the half-written line finished and moved up writes its rest before the
// scroll, where the cursor is, instead of going back up to the row it moved to.
TEST_P(FrameWriterTest, ALineFinishedAndScrolledInOneFrameIsFinishedWhereTheCursorIs) {
  WriterFixture f(GetParam());
  for (int row = 0; row < 24; ++row)
    f.Text(row, 0, DumpLine(row));
  f.Draw();
  f.ScrollWindow();  // the scrolling region is set from here on
  f.Draw();
  const std::string line = DumpLine(70);
  f.Text(23, 0, line.substr(0, 20));
  f.frame.cursorRow = 23;
  f.frame.cursorCol = 20;
  f.Draw();
  f.Text(23, 20, line.substr(20));
  f.ScrollWindow();
  f.Text(23, 0, "ab");
  f.frame.cursorCol = 2;
  const std::string bytes = f.writer.Draw(f.frame);
  f.screen.Feed(bytes);
  f.ExpectScreenShowsFrame();
  EXPECT_EQ(bytes.find("\x1b[23;"), std::string::npos) << "no move back up to row 23";
  EXPECT_LE(bytes.size(), line.size() - 20 + 12);
}

TEST_P(FrameWriterTest, APromptLeftOnTheCursorRowGetsItsColoursOnTheNextFrame) {
  WriterFixture f(GetParam());
  f.Draw();
  for (int row = 0; row < 24; ++row)
    f.Text(row, 0, DumpLine(row));
  f.Draw();
  f.ScrollWindow();
  f.Text(23, 0, "KMD >");
  f.frame.cursorRow = 23;
  f.frame.cursorCol = 5;
  f.Draw();
  f.ExpectScreenShowsFrame();
  f.Draw();
  EXPECT_FALSE(f.writer.HoldsBack());
  f.ExpectColoursOfFrame();
}

// The first frame (a start screen waiting for a key, the cursor after its prompt) is drawn
// whole at once: no blanks held back for a second frame.
TEST_P(FrameWriterTest, AScreenDrawnWholeIsFinishedInOneFrame) {
  WriterFixture f(GetParam());
  f.Text(12, 4, "Press a key ...");
  f.frame.cursorRow = 12;
  f.frame.cursorCol = 19;
  f.Draw();
  EXPECT_FALSE(f.writer.HoldsBack());
  f.ExpectColoursOfFrame();
}

TEST_P(FrameWriterTest, ChangedCellsOnlyAndTheAttributesKeptAcrossFrames) {
  WriterFixture f(GetParam());
  f.Draw();
  f.Text(5, 10, "abc");
  f.frame.cursorRow = 5;
  f.frame.cursorCol = 13;
  const std::string first = f.writer.Draw(f.frame);
  f.screen.Feed(first);
  f.Text(5, 13, "d");
  f.frame.cursorCol = 14;
  const std::string second = f.writer.Draw(f.frame);
  f.screen.Feed(second);
  EXPECT_EQ(second, "d") << "no move, no attributes: the cursor and the colours are in place";
  f.Text(7, 0, "x", 0x4F);
  const std::string third = f.writer.Draw(f.frame);
  f.screen.Feed(third);
  EXPECT_NE(third.find("\x1b[41m"), std::string::npos) << "a new colour is set";
  f.ExpectScreenShowsFrame();
  EXPECT_EQ(f.writer.Draw(f.frame), "") << "nothing changed, nothing sent";
}

TEST_P(FrameWriterTest, ARewrittenScreenAndAScrollBothEndAsTheFrame) {
  WriterFixture f(GetParam());
  f.Draw();
  for (int row = 0; row < 24; ++row)
    f.Text(row, 0, DumpLine(row));
  f.Draw();
  f.ExpectScreenShowsFrame();
  f.ScrollWindow();
  f.ScrollWindow();
  f.Text(22, 0, DumpLine(24));
  f.Text(23, 0, DumpLine(25));
  const size_t scrolled = f.Draw();
  f.ExpectScreenShowsFrame();
  EXPECT_LT(scrolled, 2 * 80 + 40u) << "two new rows and the scroll, not 24 rows";
  f.writer.Invalidate();
  f.Draw();
  f.ExpectScreenShowsFrame();
}

INSTANTIATE_TEST_SUITE_P(Erase, FrameWriterTest, ::testing::Values(kXterm, kTmux, kScreen),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace host
