/*
 * Checks the DOS error box, its message wrapping and its wait for a key or click on a simulated
 * machine with its own clock. Because the box blocks until it is closed and then puts the old
 * screen back, the tests queue their snapshots and input events first and start the box
 * afterwards. ShowBox packs that sequence, and BoxRow builds the text that a captured row should
 * hold.
 */
#include "toolkit/dos_error_box.h"

#include <gtest/gtest.h>

#include "pc/bios/mouse_driver.h"
#include "toolkit/box.h"
#include "toolkit/cursor.h"
#include "toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace toolkit {
namespace {

using pc::kMillisecond;

// The box's cells as they stood while it waited, and what the wait returned.
struct BoxRun {
  std::vector<std::string> rows;  // rows 6 to 12, all columns
  std::vector<uint16_t> attrs;    // attributes of rows 6 to 12
};

// Shows the box for `code`; 100 ms later a snapshot, at 200 ms the Enter key closes it.
BoxRun ShowBox(ToolkitFixture& f, int16_t code) {
  BoxRun run;
  // Both events are queued before the program starts, since DosErrorBox does not return until it
  // is closed. The snapshot has to come before the key: afterwards the saved screen is back.
  f.tm->scheduler().Schedule(f.tm.Now() + 100 * kMillisecond, [&] {
    for (int row = 6; row <= 12; ++row) {
      run.rows.push_back(f.tm.Row(row));
      for (int col = 0; col < f.tm->video().columns(); ++col)
        run.attrs.push_back(f.tm->video().AttrAt(row, col));
    }
  });
  f.tm.TypeKeys({0x1C0D}, 200 * kMillisecond);
  f.tm.RunProgram([&] { DosErrorBox(f.tk, code); }, pc::kSecond);
  return run;
}

// A row of the box on an 80-column screen: the frame at 19 and 60, `text` from `col`.
std::string BoxRow(const std::string& text, int col, bool top = false, bool bottom = false) {
  std::string row(80, ' ');
  if (top || bottom) {
    // The frame is 42 columns wide, two corners and 40 line characters, which makes columns 19 to
    // 60. text and col are ignored for these rows.
    row.replace(
        19, 42,
        std::string(1, top ? '\xC9' : '\xC8') + std::string(40, '\xCD') + (top ? '\xBB' : '\xBC'));
    return row;
  }
  row[19] = '\xBA';
  row[60] = '\xBA';
  row.replace(static_cast<size_t>(col), text.size(), text);
  return row;
}

TEST(DosErrorBox, PathNotFoundCellByCell) {
  ToolkitFixture f;
  const BoxRun run = ShowBox(f, 3);
  ASSERT_EQ(run.rows.size(), 7u);
  EXPECT_EQ(run.rows[0], BoxRow("", 0, true));
  EXPECT_EQ(run.rows[1], BoxRow("", 0));
  EXPECT_EQ(run.rows[2], BoxRow("Path not found", 33));
  EXPECT_EQ(run.rows[3], BoxRow("", 0));
  EXPECT_EQ(run.rows[4], BoxRow("Press any key to continue...", 26));
  EXPECT_EQ(run.rows[5], BoxRow("", 0));
  EXPECT_EQ(run.rows[6], BoxRow("", 0, false, true));
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 80; ++col) {
      const bool inBox = col >= 19 && col <= 60;
      EXPECT_EQ(run.attrs[static_cast<size_t>(row * 80 + col)], inBox ? 0x70 : 0x07)
          << row + 6 << "," << col;
    }
  }
}

TEST(DosErrorBox, CodesOutsideTheTableAndTheCriticalError) {
  struct Case {
    int16_t code;
    const char* text;
  };
  for (const Case& c :
       {Case{1, "Unknown Error # 1"}, Case{-7, "Unknown Error # -7"},
        Case{-1, "DOS Critical Error"}, Case{255, "File too Big"}, Case{18, "No files found"}}) {
    ToolkitFixture f;
    const BoxRun run = ShowBox(f, c.code);
    const std::string text = c.text;
    // An odd remainder leaves the spare blank on the right: 17 characters start at (80 - 17) / 2 =
    // 31.
    EXPECT_EQ(run.rows[2], BoxRow(text, static_cast<int>(80 - text.size()) / 2)) << c.code;
    EXPECT_EQ(run.rows[4], BoxRow("Press any key to continue...", 26));
  }
}

// A single line goes on row 8 with the prompt on row 10. Two lines take rows 7 and 9, four take
// rows 7 to 10, and the prompt moves to row 11. A line breaks at a line feed or after 40
// characters, and a fifth line is dropped.
TEST(WrapMessage, OneTwoAndFourLines) {
  struct Case {
    const char* message;
    int16_t promptRow;
    std::vector<std::pair<int, std::string>> lines;  // row, text
  };
  const std::string forty(40, 'a');
  const std::string long130 = forty + std::string(40, 'b') + std::string(40, 'c') + "dddddddddd";
  const Case cases[] = {
      {"Path not found", 10, {{8, "Path not found"}}},
      {"first line\nsecond", 11, {{7, "first line"}, {8, ""}, {9, "second"}}},
      {"one\ntwo\nthree\nfour\nfive",
       11,
       {{7, "one"}, {8, "two"}, {9, "three"}, {10, "four"}, {11, ""}}},
      {long130.c_str(),
       11,
       {{7, forty}, {8, std::string(40, 'b')}, {9, std::string(40, 'c')}, {10, "dddddddddd"}}},
  };
  for (const Case& c : cases) {
    ToolkitFixture f;
    EXPECT_EQ(WrapMessage(f.tk, c.message), c.promptRow) << c.message;
    for (const auto& [row, text] : c.lines) {
      const int col = (80 - static_cast<int>(text.size())) / 2;
      EXPECT_EQ(f.Text(row, col, static_cast<int>(text.size())), text) << c.message;
      // Comparing zero characters proves nothing, so for an empty text the whole row must be
      // blank. That works because WrapMessage draws no frame.
      if (text.empty()) {
        EXPECT_EQ(f.tm.Row(row), std::string(80, ' ')) << c.message;
      }
    }
  }
}

// The box discards a key that is already waiting, here 'a', so that it cannot vanish unread. Enter
// at 500 ms is the first key that counts.
TEST(DosErrorBox, AKeyTypedBeforeTheBoxDoesNotCloseIt) {
  ToolkitFixture f;
  f.tm->keyboard().PushKey(0x1E61);
  f.tm.TypeKeys({0x1C0D}, 500 * kMillisecond);
  f.tm.RunProgram([&] { DosErrorBox(f.tk, 2); }, pc::kSecond);
  EXPECT_GE(f.tm.Now(), 500 * kMillisecond) << "the box waited for the new key";
  EXPECT_FALSE(f.tm->keyboard().HasKey()) << "the closing key is consumed";
}

// The click at column 3, row 20 is outside the box and closes it all the same. leftDown must be 0
// afterwards, or the next reader of the mouse state would take the same click again.
TEST(DosErrorBox, ALeftClickClosesItAndLeavesLeftDownClear) {
  ToolkitFixture f;
  ASSERT_EQ(MouseInit(f.tk, 1), 1);
  f.tm.MousePress(pc::kMouseLeft, 3, 20, 300 * kMillisecond);
  f.tm.RunProgram([&] { DosErrorBox(f.tk, 5); }, pc::kSecond);
  EXPECT_GE(f.tm.Now(), 300 * kMillisecond);
  EXPECT_EQ(f.tk.mouse.leftDown, 0);
}

TEST(DosErrorBox, PutsBackTheScreenAndTheCursor) {
  ToolkitFixture f;
  f.Scribble();
  SetCursorPos(f.tk, 9, 44);
  CursorBlock(f.tk);
  const std::vector<uint16_t> before = f.Screen();
  ShowBox(f, 15);
  EXPECT_EQ(f.Screen(), before);
  EXPECT_EQ(f.tm->video().CursorRow(0), 9);
  EXPECT_EQ(f.tm->video().CursorCol(0), 44);
  EXPECT_EQ(f.tm->video().CursorShape(), 0x0107);
  EXPECT_EQ(f.tk.cursors.count, 0);
}

TEST(DosErrorBox, HidesTheCursorWhileItWaits) {
  ToolkitFixture f;
  uint16_t shape = 0;
  f.tm->scheduler().Schedule(100 * kMillisecond, [&] { shape = f.tm->video().CursorShape(); });
  f.tm.TypeKeys({0x1C0D}, 200 * kMillisecond);
  f.tm.RunProgram([&] { DosErrorBox(f.tk, 2); }, pc::kSecond);
  // Bit 5 of the cursor's start line, 0x20 in the high byte, turns the text cursor off.
  EXPECT_EQ(shape, 0x2000);
}

TEST(DosErrorBox, FortyColumnsSpanColumnsOneTo38) {
  ToolkitFixture f;
  f.tm->video().SetMode(1);
  const BoxRun run = ShowBox(f, 7);  // "Memory control blocks destroyed": 31 characters
  std::string top(40, ' ');
  top.replace(1, 38, "\xC9" + std::string(36, '\xCD') + "\xBB");
  // Rows are 40 cells long here. The 31 characters of the message start at (40 - 31) / 2 = 4, the
  // prompt at (40 - 28) / 2 = 6.
  EXPECT_EQ(run.rows[0], top);
  EXPECT_EQ(run.rows[2].substr(4, 31), "Memory control blocks destroyed");
  EXPECT_EQ(run.rows[2][1], '\xBA');
  EXPECT_EQ(run.rows[2][38], '\xBA');
  EXPECT_EQ(run.rows[4].substr(6, 28), "Press any key to continue...");
}

// The 38 characters exceed the 36 inside the frame but are not broken. They start at column (40 -
// 38) / 2 = 1 and so overwrite both sides on row 8, while row 7 keeps its frame.
TEST(WrapMessage, OnFortyColumnsALongLineRunsOverTheFrame) {
  ToolkitFixture f;
  f.tm->video().SetMode(1);
  DrawBox(f.tk, kErrorBoxAttr, 0, kErrorBoxTop, 1, kErrorBoxBottom, 38);
  const std::string line(38, 'x');
  EXPECT_EQ(WrapMessage(f.tk, line.c_str()), 10);
  EXPECT_EQ(f.Text(8, 1, 38), line) << "centred on the screen, over both sides of the frame";
  EXPECT_EQ(f.CellAt(7, 1), 0x70BA);
}

TEST(WaitKeyOrClick, ReturnsTheKeyWordOrZeroForAClick) {
  ToolkitFixture f;
  ASSERT_EQ(MouseInit(f.tk, 0), 1);
  uint16_t result = 1;
  f.tm.TypeKeys({0x011B}, 10 * kMillisecond);
  f.tm.RunProgram([&] { result = WaitKeyOrClick(f.tk); }, pc::kSecond);
  EXPECT_EQ(result, 0x011B);
  // result still holds 0x011B here, so the 0 expected below can only come from the click.
  f.tm.MousePress(pc::kMouseLeft, 1, 1, 10 * kMillisecond);
  f.tm.RunProgram([&] { result = WaitKeyOrClick(f.tk); }, pc::kSecond);
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace toolkit
